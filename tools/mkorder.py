#!/usr/bin/env python3
"""Makes the two files that set the order in which varku-mkbook teaches
the characters: data/everyday.tsv and data/levels.tsv.

    tools/mkorder.py [--sources data/sources] [--sentences data/sentences.txt]
                     [--kanjidic /usr/share/edict/kanjidic] [-o data]

everyday.tsv (char<TAB>count, most frequent first) counts the characters
as everyday text uses them: the raw counts of every source in
sources/charsources.tsv, each divided by its size, and the course's own
sentences, summed with the weights below. The character counts that the
table is made from (sources/chars.tsv) weigh the game stories and the
interfaces highly, because the table must type them; a learner's course
should instead start from the Japanese of daily life, which the short
everyday sentences and the course's sentences hold best, and meet the
help pages' terms last. The count is per hundred million characters.

levels.tsv (char<TAB>level) names the characters a course teaches early
whatever their counts: level 1 the kanji of school grade 1 and of the
old JLPT level 4 (KANJIDIC's G1 and J4), level 2 those of grade 2 and of
level 3 (G2, J3). Only KANJIDIC's G and J fields are read.
"""

import argparse
import os
import sys
from collections import defaultdict

from mktable import field, kanjifields

WEIGHTS = {
    'technical': 0.1, 'manual': 0.1, 'tutorial': 0.3, 'interface': 0.5,
    'fiction': 0.4, 'everyday': 3, 'sentences': 10,
}


def readsources(folder):
    kinds, sizes = {}, {}
    with open(os.path.join(folder, 'sources.tsv'), encoding='utf-8') as f:
        head = f.readline().rstrip('\n').split('\t')
        for line in f:
            r = dict(zip(head, line.rstrip('\n').split('\t')))
            kinds[r['source']] = r['kind']
            sizes[r['source']] = int(r['chars'])
    counts = defaultdict(float)
    with open(os.path.join(folder, 'charsources.tsv'), encoding='utf-8') as f:
        names = f.readline().rstrip('\n').split('\t')[1:]
        for line in f:
            fields = line.rstrip('\n').split('\t')
            for name, n in zip(names, fields[1:]):
                if n and name in sizes:
                    counts[fields[0]] += WEIGHTS[kinds[name]] * int(n) / sizes[name]
    return counts


def readsentences(path, counts):
    with open(path, encoding='utf-8') as f:
        text = ''.join(l.strip() for l in f if l.strip() and not l.startswith('#'))
    for c in text:
        counts[c] += WEIGHTS['sentences'] / max(1, len(text))


def readlevels(path):
    levels = {}
    for c, fields in kanjifields(path):
        g, j = field(fields, 'G'), field(fields, 'J')
        level = 1 if g == 1 or j == 4 else 2 if g == 2 or j == 3 else 0
        if level:
            levels[c] = level
    return levels


def main():
    ap = argparse.ArgumentParser(description='Make the course order files.')
    ap.add_argument('--sources', default='data/sources')
    ap.add_argument('--sentences', default='data/sentences.txt')
    ap.add_argument('--kanjidic', default='/usr/share/edict/kanjidic')
    ap.add_argument('-o', '--output', default='data')
    a = ap.parse_args()

    counts = readsources(a.sources)
    readsentences(a.sentences, counts)
    total = sum(counts.values())
    rows = sorted(((c, round(1e8 * n / total)) for c, n in counts.items() if not c.isspace()),
                  key=lambda r: (-r[1], r[0]))
    with open(os.path.join(a.output, 'everyday.tsv'), 'w', encoding='utf-8') as f:
        f.write('# varku: characters by how often everyday text uses them (tools/mkorder.py)\n')
        f.writelines('%s\t%d\n' % r for r in rows if r[1] > 0)
    levels = readlevels(a.kanjidic)
    with open(os.path.join(a.output, 'levels.tsv'), 'w', encoding='utf-8') as f:
        f.write('# varku: kanji taught early, from KANJIDIC (EDRDG, CC BY-SA 3.0): char<TAB>level,\n'
                '# 1 for school grade 1 and JLPT level 4, 2 for grade 2 and level 3\n')
        f.writelines('%s\t%d\n' % (c, levels[c]) for c in sorted(levels, key=lambda c: (levels[c], c)))
    print('mkorder: %d characters counted, %d of level 1, %d of level 2'
          % (len(rows), sum(1 for v in levels.values() if v == 1), sum(1 for v in levels.values() if v == 2)),
          file=sys.stderr)


if __name__ == '__main__':
    main()
