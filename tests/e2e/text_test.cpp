// A learner's own text as a lesson: varku-mkbook --text makes the lesson
// file for the bundled table, and varku drills it like any other.
#include "support/text.h"
#include "e2e/fixture.h"
#include "e2e/pty.h"
#include "support/shown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

const std::string datadir = std::string(VARKU_SOURCE_DIR) + "/data";

// The QWERTY keys of each character of the bundled table: data line k
// holds the characters whose second stroke is key k, for first strokes
// 0 to 39; varku types a character with its first cell in that order.
std::map<std::string, std::string> tablekeys()
{
    std::vector<std::string> lines;
    std::string table = slurp(datadir + "/zekin.tbl"), line;
    for (char c : table) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    std::map<std::string, std::string> keys;
    for (int j = 0; j < 40; j++)
        for (int k = 0; k < 40; k++)
            keys.emplace(lines[static_cast<std::size_t>(k + 1)].substr(static_cast<std::size_t>(2 * j), 2),
                         std::string{qwerty[j], qwerty[k]});
    return keys;
}

std::string keysof(const std::string &sjisline)
{
    static const std::map<std::string, std::string> keys = tablekeys();
    std::string out;
    for (std::size_t i = 0; i + 1 < sjisline.size(); i += 2)
        out += keys.at(sjisline.substr(i, 2));
    return out;
}

// 吾輩は猫である。名前はまだ無い。 The bundled table lacks 吾 and 輩.
const std::string text = "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B"
                         "\xE3\x80\x82\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF\xE3\x81\xBE\xE3\x81\xA0\xE7\x84\xA1"
                         "\xE3\x81\x84\xE3\x80\x82\n";
// 名前はまだ無い。 in Shift_JIS.
const std::string kept = "\x96\xbc\x91O\x82\xcd\x82\xdc\x82\xbe\x96\xb3\x82\xa2\x81\x42";

TEST(textlesson, thelessonofatextisdrilled)
{
    scratch made("varku-e2e-text");
    std::string dir = made.str();
    writefile(dir + "/mine.txt", text);
    cmdresult book = command("cd '" + dir + "' && LC_ALL=C VARKU='" + datadir + "' '" + VARKU_MKBOOK_BIN
                             + "' --text mine.txt -o lesson");
    ASSERT_EQ(book.status, 0) << book.output;
    EXPECT_EQ(fromsjis(book.output), "varku-mkbook: mine.txt: left out 1 of 2 lines for characters the table lacks: "
                                     "吾 輩\n");
    ASSERT_EQ(slurp(dir + "/lesson"), kept + "\n");

    ptyrun r;
    r.path = VARKU_BIN;
    r.args = {"-2", "lesson"};
    r.dir = dir;
    r.env = {{"VARKU", datadir}, {"HOME", dir}, {"LC_ALL", "C"}};
    tokenterminal(r.env);
    std::string pass = "\r" + keysof(kept) + "\r";
    r.steps = {waitfor(prompt, pass + pass)};
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(shownmodels(fromsjis(out.output), "<17,0><dl><dl><21,0>", "\r\n"),
              (std::vector<std::string>{fromsjis(kept), fromsjis(kept)}))
        << describe(out);
    // Every character typed right comes back in cyan, in both passes.
    EXPECT_EQ(count(out.output, "<22,0><c>" + kept), 2u) << describe(out);
}

}  // namespace
