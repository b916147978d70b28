// A check of the fake console itself, so that a fault in it shows here
// and not as a puzzle in the tests that rely on it.
#include "support/fakeconsole.h"
#include "term/term.h"

#include <gtest/gtest.h>

// The fake console captures what the output helpers write, in order.
TEST(fakeconsole, capturesoutput)
{
    tokenterm();
    moveto(56, 0);
    putstr("x");
    setcolor(CYAN);
    setcolor(CYAN);
    EXPECT_EQ(fakeoutput(), "<0,56>x<cyan>");
}
