// The companions' converters, in a file of their own: the trainers convert
// through the built-in tables alone, and linking this with sys.cpp would
// bring the C library's converter loader into them.
#include "term/sys.h"

iconv_t openconverter(const char *to, const char *from)
{
    return iconv_open(to, from);
}
