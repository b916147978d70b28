// Shared by the tests of the bundled data and of varku-mkbook: a scratch
// directory with a library directory, the fake terminal, and the stroke
// table state left as it was found.
#pragma once

#include "support/fakeconsole.h"
#include "support/text.h"
#include "table/table.h"
#include "table/tablefile.h"

class tablestate : public withlibrary {
protected:
    void SetUp() override
    {
        withlibrary::SetUp();
        tokenterm();
        fakeoutput();
        initkeypos();
        dropstrokeindex();
    }
    void TearDown() override
    {
        dropstrokeindex();
        tableeuc = false;
        withlibrary::TearDown();
    }
};
