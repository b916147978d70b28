#!/usr/bin/env python3
"""Makes the bundled stroke table data/zekin.tbl.

Run it after changing the counts, the cost model or the character lists
below; its output is committed, and the test that remakes the bundled
files compares the two:

    tools/mktable.py [--counts data/sources/chars.tsv]
                     [--kanjidic /usr/share/edict/kanjidic] [-o data/zekin.tbl]
    tools/mktable.py --costs     (the cost of every key pair, for the tests)

How the table is made
---------------------
Every one of the 1600 ordered key pairs gets a cost (the cost model
below), every character a frequency, and the most frequent character goes
to the cheapest pair, the next one to the next cheapest, and so on. A few
cells are fixed beforehand because the help text speaks of them (FIXED
below).

Characters: every hiragana and katakana but the obsolete wi and we, the
long-vowel mark, the repeat mark and the punctuation of running text
(KANA, MARKS); every kanji that Japanese schools teach in grades 1 to 6
(field G of KANJIDIC); every kanji of the old Japanese-Language
Proficiency Test's levels 4 to 2 (field J, JLPT_LEVELS), the kanji of
everyday life that the school grades leave to the jōyō list (髪 肩 靴
涙 猫 恋) and that Debian's texts, mostly technical, rank too low; and, to
fill the rest of the 1600 cells, the most frequent other characters of
modern running text, by the counts that tools/mkcounts.py makes of
Debian's Japanese texts (data/sources/). The frequency that places a
character is its count there.

Every character is drawn two columns wide by terminals (East Asian width
W or F: no ambiguous-width ones, which would break the chart's columns on
UTF-8 terminals; so no ellipsis either), lies in JIS X 0208 (so that the
table converts to EUC-JP too) and stands in one cell only. The middle dot
has a cell, but never the one whose dot the help calls an empty cell
(NOT_HERE).

The cost model
--------------
A key costs its row plus its finger; a pair costs its two keys plus what
the change from the first to the second stroke costs.

  row:    home 0, upper 1.0, lower 1.4, digit 2.5
  finger: index 0, middle 0.1, ring 0.5, little 1.0, and the inner column
          that the index finger stretches to (g h, 5 6 ...) 0.7
  hands:  alternating hands 0; the same hand twice 2.0, and 1.0 more when
          the same finger must move to another key (the same key twice is
          only the 2.0)
  order:  right hand first is 0.05 cheaper than left hand first (right-left
          than left-right, right-right than left-left), so that the
          right-left pairs, which the help's chart shows, hold the most
          frequent characters

varku-mkbook grades its course by the same model (src/mkbook/cost.cpp);
a unit test (tests/mkbook/cost_test.cpp) asks this maker for its costs
with --costs and holds the two to the same figures for every pair.

Equal costs are broken by key position, first stroke before second.
"""

import argparse
import sys
import unicodedata

ROW_COST = [2.5, 1.0, 0.0, 1.4]              # digit, upper, home, lower
# By finger column as the chart counts it: left hand little .. inner,
# right hand inner .. little.
LEFT_FINGER_COST = [1.0, 0.5, 0.1, 0.0, 0.7]
RIGHT_FINGER_COST = [0.7, 0.0, 0.1, 0.5, 1.0]
SAME_HAND = 2.0
SAME_FINGER = 1.0
RIGHT_FIRST = -0.05

# Cells the help text describes: [first stroke][second stroke] by key
# position (10 * row + column). The help's example lesson uses these and
# gets our own characters everywhere else.
FIXED = {
    (25, 21): 'ー',
    (26, 21): 'し',
    (27, 21): 'た',
    (29, 21): 'が',
    (39, 31): 'グ',
}
# The help shows this cell's dot as an empty cell: the middle dot, which
# looks the same, must stand elsewhere.
NOT_HERE = {(28, 21): '・'}

KANA = ([chr(c) for c in range(ord('ぁ'), ord('ん') + 1) if chr(c) not in 'ゐゑ'] +
        [chr(c) for c in range(ord('ァ'), ord('ヶ') + 1) if chr(c) not in 'ヰヱ'])
MARKS = list('ー々、。「」『』（）！？・〜')
SCHOOL_GRADES = range(1, 7)
JLPT_LEVELS = range(2, 5)

NKEYS = 40


def keycost(p):
    row, col = divmod(p, 10)
    finger = LEFT_FINGER_COST[col] if col < 5 else RIGHT_FINGER_COST[col - 5]
    return ROW_COST[row] + finger


def hand(p):
    return 0 if p % 10 < 5 else 1


def paircost(j, k):
    cost = keycost(j) + keycost(k)
    if hand(j) == hand(k):
        cost += SAME_HAND
        # The same finger column within a hand is the same finger, except
        # that the index finger also owns the inner column.
        fj, fk = j % 10, k % 10
        finger = {0: 0, 1: 1, 2: 2, 3: 3, 4: 3, 5: 6, 6: 6, 7: 7, 8: 8, 9: 9}
        if j != k and finger[fj] == finger[fk]:
            cost += SAME_FINGER
    if hand(j) == 1:
        cost += RIGHT_FIRST
    return cost


def sjis(c):
    """The character's two Shift_JIS bytes. The wave dash is Shift_JIS's
    own 0x8160, which Microsoft's code page reads as the full-width tilde."""
    try:
        return c.encode('cp932')
    except UnicodeEncodeError:
        return c.encode('shift_jis')


def drawable(c):
    """Two columns wide, in JIS X 0208 in both encodings."""
    if unicodedata.east_asian_width(c) not in ('W', 'F'):
        return False
    try:
        sj = sjis(c)
        eu = c.encode('euc_jp')
    except UnicodeEncodeError:
        return False
    # Two bytes in both and the same character back: no vendor extension.
    return (len(sj) == 2 and len(eu) == 2 and eu[0] >= 0xA1 and sj[0] >= 0x81
            and sj[0] < 0xED and eu.decode('euc_jp') == c)


def readcounts(path):
    counts = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            c, n = line.rstrip('\n').split('\t')[:2]
            counts[c] = int(n)
    return counts


def kanjifields(path):
    """(kanji, its KANJIDIC fields) in the dictionary's order."""
    with open(path, 'rb') as f:
        for raw in f:
            line = raw.decode('euc_jp', errors='replace')
            if line.startswith('#'):
                continue
            fields = line.split()
            if fields:
                yield fields[0], fields[1:]


def field(fields, letter):
    """The number in a kanji's first field of that letter, or None."""
    for f in fields:
        if f.startswith(letter) and f[1:].isdigit():
            return int(f[1:])
    return None


def schoolkanji(path):
    """The kanji of grades 1 to 6, by grade."""
    out = [(field(fs, 'G'), c) for c, fs in kanjifields(path)]
    return [c for g, c in sorted(o for o in out if o[0] in SCHOOL_GRADES)]


def jlptkanji(path):
    """The kanji of the old JLPT levels 4 to 2, the easiest level first."""
    out = [(field(fs, 'J'), c) for c, fs in kanjifields(path)]
    return [c for j, c in sorted((o for o in out if o[0] in JLPT_LEVELS), reverse=True)]


def ranked(counts, school, ncells):
    """The table's characters, most frequent first: the kana, the marks
    and the kanji every table has (school), and the most frequent others
    to fill ncells."""
    chosen = list(dict.fromkeys(KANA + MARKS + school))
    missing = [c for c in chosen if not drawable(c)]
    if missing:
        sys.exit('mktable: cannot draw ' + ''.join(missing))
    taken = set(chosen)
    others = sorted((c for c in counts if c not in taken and drawable(c)),
                    key=lambda c: (-counts[c], c))
    free = ncells - len(chosen)
    if free < 0 or len(others) < free:
        sys.exit('mktable: %d characters for %d cells' % (len(chosen) + len(others), ncells))
    chosen += others[:free]
    # Characters that the counts never met keep their list order (the
    # school kanji by grade, then the JLPT ones by level) after all the
    # others.
    place = {c: i for i, c in enumerate(chosen)}
    return sorted(chosen, key=lambda c: (-counts.get(c, 0), place[c]))


def canonical(counts):
    """Counts by the character's Shift_JIS code: the wave dash and the
    full-width tilde, say, are one character to the table."""
    out = {}
    for c, n in counts.items():
        try:
            b = sjis(c)
            k = b.decode('shift_jis')
        except (UnicodeEncodeError, UnicodeDecodeError):
            continue
        out[k] = out.get(k, 0) + n
    return out


def maketable(order):
    table = [[None] * NKEYS for _ in range(NKEYS)]
    for (j, k), c in FIXED.items():
        table[j][k] = c
    fixed = set(FIXED.values())
    chars = [c for c in order if c not in fixed]
    cells = sorted(((paircost(j, k), j, k) for j in range(NKEYS)
                    for k in range(NKEYS) if table[j][k] is None))
    if len(chars) != len(cells):
        sys.exit('mktable: %d characters for %d cells' % (len(chars), len(cells)))
    for _, j, k in cells:
        # The next character that may stand here.
        i = next(i for i, c in enumerate(chars) if NOT_HERE.get((j, k)) != c)
        table[j][k] = chars.pop(i)
    return table


def write(table, path):
    # Line 1 names the table; data line k holds the characters whose
    # second stroke is key k, for first strokes 0..39.
    lines = ['varku Zekin table: tools/mktable.py, counts of Debian\'s Japanese texts']
    for k in range(NKEYS):
        lines.append(''.join(table[j][k] for j in range(NKEYS)))
    data = b''.join(b''.join(sjis(c) for c in line) + b'\n' for line in lines)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description='Make the bundled stroke table.')
    ap.add_argument('--counts', default='data/sources/chars.tsv')
    ap.add_argument('--kanjidic', default='/usr/share/edict/kanjidic')
    ap.add_argument('-o', '--output', default='data/zekin.tbl')
    ap.add_argument('--costs', action='store_true',
                    help='print the cost of every key pair in hundredths and stop')
    args = ap.parse_args()
    if args.costs:
        for j in range(NKEYS):
            for k in range(NKEYS):
                print(j, k, round(paircost(j, k) * 100))
        return
    counts = canonical(readcounts(args.counts))
    order = ranked(counts, schoolkanji(args.kanjidic) + jlptkanji(args.kanjidic), NKEYS * NKEYS)
    table = maketable(order)
    cells = [sjis(c) for row in table for c in row]
    assert len(set(cells)) == NKEYS * NKEYS, 'a character stands twice'
    write(table, args.output)


if __name__ == '__main__':
    main()
