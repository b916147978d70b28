// The yardstick of the start-up benchmark: a program that does only what
// any terminal program must before its first prompt (load the C++ runtime,
// ask termcap for the terminal, go raw) and then shows varku's first prompt
// and waits for one key. progbench times varku against it, so the ratio
// is varku's own work: the stroke table, the lesson, the chart.
#include <cstdlib>
#include <string>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

int main()
{
    static char entry[2048];
    const char *term = std::getenv("TERM");
    if (term != nullptr)
        tgetent(entry, term);

    struct termios saved, t;
    bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        t = saved;
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
    }

    // A std::string keeps the C++ runtime loaded, as it is in varku.
    std::string prompt = "Press [return] key.";
    if (write(STDOUT_FILENO, prompt.data(), prompt.size()) < 0)
        return 1;
    char c;
    if (read(STDIN_FILENO, &c, 1) < 0)
        return 1;

    if (raw)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return 0;
}
