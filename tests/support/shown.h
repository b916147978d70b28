// Reading a run's output back: the model lines in the order they were
// shown and the pass headers, for the in-process and the end-to-end runs,
// which differ only in the terminal strings and the line end.
#pragma once

#include <string>
#include <vector>

// The text after every modelstart up to lineend. A pass header (and a
// message) is brought in below the chart the same way; headers are left
// out.
inline std::vector<std::string> shownmodels(const std::string &out, const std::string &modelstart,
                                            const std::string &lineend)
{
    std::vector<std::string> lines;
    for (std::size_t at = out.find(modelstart); at != std::string::npos;
         at = out.find(modelstart, at + 1)) {
        std::size_t from = at + modelstart.size();
        if (out.compare(from, 7, "Lesson ") == 0)
            continue;
        lines.push_back(out.substr(from, out.find(lineend, from) - from));
    }
    return lines;
}

// Every header from its first bytes to the prompt.
inline std::vector<std::string> shownheaders(const std::string &out, const std::string &head,
                                             const std::string &prompt)
{
    std::vector<std::string> found;
    for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
        found.push_back(out.substr(at, out.find(prompt, at) + prompt.size() - at));
    return found;
}
