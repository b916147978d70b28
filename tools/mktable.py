#!/usr/bin/env python3
"""Makes the bundled stroke table data/zekin.tbl.

Run it on a developer's machine after changing the cost model or the
character lists below; its output is committed, so building varku never
needs the dictionary:

    tools/mktable.py [--kanjidic /usr/share/edict/kanjidic] [-o data/zekin.tbl]

How the table is made
---------------------
Every one of the 1600 ordered key pairs gets a cost (the cost model
below), every character gets a frequency rank, and the most frequent
character goes to the cheapest pair, the next one to the next cheapest,
and so on. A few cells are fixed beforehand because the help text speaks
of them (FIXED below).

Characters: the hiragana and katakana in common use, the common
punctuation and, to fill the rest, the kanji with the best newspaper
frequency ranks (field F of KANJIDIC). Kana and punctuation have no rank
in KANJIDIC; KANA_ORDER and PUNCT give each of them the kanji rank that it
is about as frequent as, so that the two kinds interleave.

Every character is drawn two columns wide by terminals (East Asian width
W or F: no ambiguous-width ones, which would break the chart's columns on
UTF-8 terminals), lies in JIS X 0208 (so that the table converts to EUC-JP
too) and stands in one cell only. The middle dot is left out: the chart
draws it for an empty cell.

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

varku-mkbook grades its course by the same model (src/mkbook/book.cpp);
keep the two in step.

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

# Hiragana and katakana from most to least frequent in ordinary text, as
# groups with the kanji rank the group's first member is as frequent as
# and the step between members.
KANA_ORDER = [
    (0, 0, 'のにいるたはしをとかてながですっまれうらこくもりん'),
    (10, 10, 'きあおさだけそよつめわせじえどみちやろごげばび'),
    (260, 25, 'ずべぶほねひぎづぐふぜへぼぞむゃょゅぱぷぽぴぺぬざゆぁぃぇぉぅぢ'),
    (100, 20, 'ンスルトリイラクタレアドシロフカマコテプメジッニオナブキバデ'),
    (720, 30, 'ィュャョミサパムハビツセガボベダウモポゴピエホケソヤワネヒゲズ'),
    (1650, 30, 'ギノェペユゼァヨチヘヌザヴォゾヂヅゥヲヶ'),
]

# Punctuation and marks, with the kanji rank each is about as frequent as.
PUNCT = [
    ('、', -1), ('。', 0), ('「', 60), ('」', 60), ('々', 120),
    ('（', 300), ('）', 300), ('？', 700), ('！', 700), ('『', 900),
    ('』', 900), ('〇', 1300), ('【', 1400), ('】', 1400),
]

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


def drawable(c):
    """Two columns wide, in JIS X 0208, not the chart's empty-cell dot."""
    if c == '・' or unicodedata.east_asian_width(c) not in ('W', 'F'):
        return False
    try:
        sj = c.encode('cp932')
        eu = c.encode('euc_jp')
    except UnicodeEncodeError:
        return False
    # Two bytes in both and the same character back: no vendor extension.
    return (len(sj) == 2 and len(eu) == 2 and eu[0] >= 0xA1
            and sj.decode('cp932') == c and eu.decode('euc_jp') == c)


def kanjiranks(path):
    ranks = []
    with open(path, 'rb') as f:
        for raw in f:
            line = raw.decode('euc_jp', errors='replace')
            if line.startswith('#'):
                continue
            fields = line.split()
            for field in fields[1:]:
                if field.startswith('F') and field[1:].isdigit():
                    ranks.append((int(field[1:]), fields[0]))
                    break
    ranks.sort()
    return ranks


def ranked(kanji_ranks):
    """Every candidate with its rank, most frequent first."""
    items = []
    for start, step, chars in KANA_ORDER:
        for i, c in enumerate(chars):
            items.append((start + step * i, 0, c))
    for c, rank in PUNCT:
        items.append((rank, 0, c))
    for rank, c in kanji_ranks:
        items.append((rank, 1, c))
    items.sort(key=lambda t: (t[0], t[1]))
    order, seen = [], set()
    for _, _, c in items:
        if c not in seen and drawable(c):
            seen.add(c)
            order.append(c)
    return order


def maketable(order):
    table = [[None] * NKEYS for _ in range(NKEYS)]
    for (j, k), c in FIXED.items():
        table[j][k] = c
    fixed = set(FIXED.values())
    chars = [c for c in order if c not in fixed]
    cells = sorted(((paircost(j, k), j, k) for j in range(NKEYS)
                    for k in range(NKEYS) if table[j][k] is None))
    if len(chars) < len(cells):
        sys.exit('mktable: only %d characters for %d cells' % (len(chars), len(cells)))
    for (_, j, k), c in zip(cells, chars):
        table[j][k] = c
    return table


def write(table, path):
    # Line 1 names the table; data line k holds the characters whose
    # second stroke is key k, for first strokes 0..39.
    lines = ['varku Zekin table: tools/mktable.py, kanji from KANJIDIC (EDRDG, CC BY-SA 3.0)']
    for k in range(NKEYS):
        lines.append(''.join(table[j][k] for j in range(NKEYS)))
    data = ('\n'.join(lines) + '\n').encode('cp932')
    with open(path, 'wb') as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description='Make the bundled stroke table.')
    ap.add_argument('--kanjidic', default='/usr/share/edict/kanjidic')
    ap.add_argument('-o', '--output', default='data/zekin.tbl')
    args = ap.parse_args()
    table = maketable(ranked(kanjiranks(args.kanjidic)))
    cells = [c for row in table for c in row]
    assert len(set(cells)) == NKEYS * NKEYS, 'a character stands twice'
    write(table, args.output)


if __name__ == '__main__':
    main()
