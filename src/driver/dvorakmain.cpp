// varku-dvorak: the trainer on the Dvorak layout (see main.cpp).
#include "driver/driver.h"

int main(int argc, char **argv)
{
    return varkumain(argc, argv, "dvorak");
}
