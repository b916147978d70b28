// varku: the trainer on the QWERTY layout. The entry is kept out of the
// core library so that the tests and fuzz targets can link the core
// without it; all the work is varkumain's (startup.cpp).
#include "driver/driver.h"

int main(int argc, char **argv)
{
    return varkumain(argc, argv, "qwerty");
}
