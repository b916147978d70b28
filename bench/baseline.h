/* The baselines' one piece of work, in C so that the C and the C++
   baseline run the same code: ask termcap for the terminal, go raw, show
   varku's first prompt and wait for one key. */
#include <stdlib.h>
#include <string.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

static int waitatprompt(const char *prompt)
{
    static char entry[2048];
    const char *term = getenv("TERM");
    if (term != NULL)
        tgetent(entry, term);

    struct termios saved, t;
    int raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        t = saved;
        t.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
    }

    char c;
    int ok = write(STDOUT_FILENO, prompt, strlen(prompt)) >= 0 && read(STDIN_FILENO, &c, 1) >= 0;

    if (raw)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return ok ? 0 : 1;
}
