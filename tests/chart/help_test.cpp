// The help screens on the fake console: the text byte for byte against
// its readable form, the example chart beside it, and which keys go on
// past a pause and which end the program there.
#include "chart/chart.h"
#include "chartfixture.h"
#include "support/fakeconsole.h"
#include "support/keys.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The help text as the user reads it, colours as tokens; "" is a pause.
static const char *const helputf8[] = {
    "[右手->左手]の順で打つ文字の内, 現在練習しているテキストで使う",
    "漢字について, その打ち方を示したのが上の表です. ",
    "たとえば、「<yellow>し<n>」を打つには・・・",
    "",
    "一つのブロック内の位置が右手の打鍵位置を表します. ",
    "中段の右4列(ここでは「ーした<cyan>・<n>が」の部分)が",
    "右手のホームポジションなので, 「<yellow>し<n>」の場合",
    "ホームポジションの人差し指を打つことになります. ",
    "",
    "同様に, 表全体の中でのブロックの位置が左手の打鍵位置を表します. ",
    "<yellow>し<n>の場合, ホームポジション, 薬指で打ちます. ",
    "結局, <yellow>し<n>は, まず右手のホーム行人差し指, 次に左手ホーム行",
    "薬指で打つことになります. ",
    "",
    "同様に, 例えば<yellow>グ<n>はまず右手下段小指, 次に左手下段",
    "薬指で打ちます. ",
    "+<blue>  ・・・・<n>+という行は, ホーム行の2つ上, 最上段キーを示しています. ",
    "最初の内は, この行は使いません. ",
    "",
    "左左(LL), 右右(RR), 左右(LR)のストローク表の場合でも基本的には同じです. ",
    "一つのブロック内の位置が, 第一ストロークの打ち方を示し, ",
    "表全体の中でのブロックの位置が第二ストロークの打ち方を示します. ",
};

static const std::string prompt = "<yellow>\t(press [return] key)<n>";

// What follows the chart and the title box, for a terminal whose pauses
// delete `deleted` lines, as UTF-8: the output is read as UTF-8 to meet it.
static std::string helpbody(int deleted)
{
    std::string body = "<17,0>";
    for (const char *line : helputf8) {
        if (*line == '\0') {
            body += prompt + "<17,0>";
            for (int i = 0; i < deleted; i++)
                body += "<dl>";
        } else {
            body += std::string(line) + "\n";
        }
    }
    return body;
}

static std::string runhelp(const std::string &keys, int &status)
{
    fakekeys(keys);
    fakeoutput();
    status = fatalstatus(showhelp);
    return fakeoutput();
}

class help : public ::testing::Test {
protected:
    void SetUp() override { filltable(); }
};

// The whole text, byte for byte; a trail byte of 0x5C (表) or in the ASCII
// letters must not be taken for markup or an escape.
TEST_F(help, textbyteforbyte)
{
    int status;
    std::string out = runhelp("\r\r\r\r", status);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(out.rfind("<cl><0,0>", 0), 0u);
    std::size_t body = out.find("<17,0>");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(fromsjis(out.substr(body)), helpbody(4));
}

// The example is the right-left chart: 33 of its 34 pairs fill 22 cells,
// the home-row block holds ーした・が, and グ stands on the bottom row.
TEST_F(help, examplechart)
{
    int status;
    std::string out = runhelp("\r\r\r\r", status);
    std::string chart = chartpart(out.substr(4));
    int filled = 0;
    std::string dot = sjis("・");
    for (std::size_t i = 0; i < chart.size(); i++)
        if (static_cast<unsigned char>(chart[i]) >= 0x80) {
            if (chart.compare(i, 2, dot) != 0)
                filled++;
            i++;
        }
    EXPECT_EQ(filled, 22);
    EXPECT_NE(chart.find(sjis("|ーした<cyan>・<n>が|")), std::string::npos);
    // グ: the right little finger's bottom key, then the left ring finger's.
    std::size_t nl = chart.rfind('\n', chart.rfind('\n', chart.size() - 2) - 1);
    std::string bottom = chart.substr(nl + 1, chart.find('\n', nl + 1) - nl - 1);
    std::size_t gu = bottom.find(sjis("グ|"));
    ASSERT_NE(gu, std::string::npos) << bottom;
    EXPECT_EQ(std::count(bottom.begin(), bottom.begin() + static_cast<long>(gu), '|'), 2);
    EXPECT_NE(chart.find("1st (<cyan>R<n>), 2nd (<cyan>L<n>)\n"), std::string::npos);
}

// The example names key positions, so every layout shows the same chart
// and text; only the title box's last row names the layout's own program.
TEST_F(help, samescreensineverylayout)
{
    int status;
    const std::string first = runhelp("\r\r\r\r", status);
    const std::string titlerow = "<10,56>";
    auto withouttitlerow = [&](const std::string &out) {
        std::size_t at = out.find(titlerow);
        EXPECT_NE(at, std::string::npos);
        return out.substr(0, at) + out.substr(out.find("<n>", at));
    };
    eachlayout([&] {
        std::string out = runhelp("\r\r\r\r", status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(withouttitlerow(out), withouttitlerow(first));
        std::size_t at = out.find(titlerow) + titlerow.size();
        EXPECT_EQ(out.substr(at, out.find("<n>", at) - at).rfind(std::string("  ") + layoutinuse->program + " -h", 0),
                  0u);
    });
}

// Only Return and line feed go on; every other key is passed over. The
// help has four pauses, so the first key decides whether the three
// Returns after it are enough.
struct pauserow {
    const char *what;
    std::string key;
    bool goeson;
};

TEST_F(help, pausekeys)
{
    const pauserow rows[] = {
        {"Return", "\r", true},
        {"line feed", "\n", true},
        {"a blank", " ", false},
        {"a letter", "q", false},
        {"an escape sequence", "\x1b[A", false},
        {"a NUL byte", std::string(1, '\0'), false},
    };
    for (const pauserow &r : rows) {
        int status;
        runhelp(r.key + "\r\r\r", status);
        EXPECT_EQ(status, r.goeson ? -1 : 1) << r.what;
    }
}

// Ctrl-C or the byte 255 at the first pause ends the program at once:
// the prompt is the last thing written.
TEST_F(help, interruptatfirstpause)
{
    for (const char *keys : {"\x03\r\r\r\r", "\xff\r\r\r\r", "x\x03\r\r\r\r"}) {
        int status;
        std::string out = runhelp(keys, status);
        EXPECT_EQ(status, 1);
        ASSERT_GE(out.size(), prompt.size());
        EXPECT_EQ(out.substr(out.size() - prompt.size()), prompt);
        EXPECT_EQ(fromsjis(out).find("一つのブロック"), std::string::npos) << fromsjis(out);
    }
}

// A screen lost at a pause (a resize, a stop) is drawn again whole: the
// chart, then the part of the text above the pause, then the pause.
TEST_F(help, lostscreenatapauseshowsthepageagain)
{
    for (std::size_t at : {0u, 1u}) {
        SCOPED_TRACE(at);
        chartshown(nullptr);
        fakekeys("\r\r\r\r");
        fakelost(at);
        fakeoutput();
        EXPECT_EQ(fatalstatus(showhelp), -1);
        std::string out = fakeoutput();
        std::size_t again = out.find("<cl>", 1);
        ASSERT_NE(again, std::string::npos) << out;
        std::string redrawn = fromsjis(out.substr(again));
        // the page: lines 0-2 before the first pause, 4-7 before the second
        std::string page = "<17,0>";
        for (std::size_t l = at == 0 ? 0 : 4; helputf8[l][0] != '\0'; l++)
            page += std::string(helputf8[l]) + "\n";
        page += prompt;
        EXPECT_NE(redrawn.find(page), std::string::npos) << redrawn;
        EXPECT_EQ(redrawn.find(page), redrawn.find("<17,0>")) << "nothing between the chart and the page";
    }
}

// A pause deletes the lines from scrolltop down to the work row: 4 on a
// terminal of 24 lines, 10 on one of 30.
TEST_F(help, pausedeletesdowntoworkrow)
{
    for (int lines : {24, 30}) {
        workrow = static_cast<std::int16_t>(lines - 3);
        int status;
        std::string out = runhelp("\r\r\r\r", status);
        EXPECT_EQ(fromsjis(out.substr(out.find("<17,0>"))), helpbody(lines - 20)) << lines << " lines";
    }
    workrow = 21;
}

// Every -h starts over from a cleared screen and draws the same screens.
TEST_F(help, twice)
{
    int status;
    std::string once = runhelp("\r\r\r\r", status);
    ASSERT_EQ(once.rfind("<cl>", 0), 0u);
    fakekeys("\r\r\r\r\r\r\r\r");
    status = fatalstatus([] {
        showhelp();
        showhelp();
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(fakeoutput(), once + once);
}
