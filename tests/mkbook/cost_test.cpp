// The cost model is written in two languages: varku-mkbook plans its
// course by it, and tools/mktable.py places the bundled table's
// characters by it. The maker favours the right hand first, as the course
// does when the words do not tell; with those orders the two must give
// every one of the 1,600 key pairs the same cost, or the course would
// teach the bundled table's characters in another order than their
// frequency.
#include "mkbook/course.h"
#include "table/table.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

TEST(costmodel, isthetablemakersforeverypair)
{
    std::string cmd = "python3 '" VARKU_SOURCE_DIR "/tools/mktable.py' --costs";
    FILE *fp = popen(cmd.c_str(), "r");
    ASSERT_NE(fp, nullptr) << cmd;
    const favoured rightfirst = {2, 3};     // RL and RR
    int pairs = 0, j, k, cost;
    std::string differ;
    while (std::fscanf(fp, "%d %d %d", &j, &k, &cost) == 3) {
        pairs++;
        int ours = paircost(rightfirst, j, k);
        if (ours != cost && differ.size() < 400)
            differ += "pair " + std::to_string(j) + " " + std::to_string(k) + ": mktable.py " + std::to_string(cost)
                + ", varku-mkbook " + std::to_string(ours) + "\n";
    }
    EXPECT_EQ(pclose(fp), 0) << cmd;
    EXPECT_EQ(pairs, nkeys * nkeys);
    EXPECT_EQ(differ, "");
}
