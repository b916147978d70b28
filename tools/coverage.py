#!/usr/bin/env python3
"""How much of real Japanese running text a stroke table types, measured
on the files of the corpus that the counts were not made from (the ones
tools/corpus.py holds back).

    tools/coverage.py /work/corpus [--table data/zekin.tbl]
                      [--counts data/sources/chars.tsv] [--missing N]

For every kind of text it prints the share of characters that the table
has (a character is anything neither ASCII nor white space) and the share
of sentences that it types whole (a sentence ends in 。！？ or at the end of
a line and holds at least six characters; it is whole when the table has
every one of them), then the characters it lacks most often. With
--counts it also prints how much of the text the N most frequent
characters of the counts cover. Lines that repeat within a source are
taken once, as the counts take them.
"""

import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

TOPS = (10, 50, 100, 200, 300, 500, 1000, 1500)


def sjis(c):
    try:
        return c.encode('cp932')
    except UnicodeEncodeError:
        try:
            return c.encode('shift_jis')
        except UnicodeEncodeError:
            return None


def readtable(path):
    """The Shift_JIS codes of the table's cells (the table is matched by
    code, as varku matches it)."""
    with open(path, 'rb') as f:
        data = f.read().split(b'\n')
    cells = set()
    for line in data[1:41]:
        cells.update(line[i:i + 2] for i in range(0, 80, 2))
    return cells


def readcounts(path):
    with open(path, encoding='utf-8') as f:
        return [line.split('\t')[0] for line in f]


def main():
    ap = argparse.ArgumentParser(description='Measure a table on the held-out texts.')
    ap.add_argument('top', help='the folder tools/corpus.py fetch filled')
    ap.add_argument('--table', default='data/zekin.tbl')
    ap.add_argument('--counts')
    ap.add_argument('--missing', type=int, default=15)
    args = ap.parse_args()
    cells = readtable(args.table)
    kinds = {s: k for s, k, _ in corpus.SOURCES}

    seen = collections.defaultdict(dict)
    for source, path, text in corpus.corpus(os.path.join(args.top, 'x'), True):
        for line in text:
            seen[source][line] = None

    typable = {}

    def ok(c):
        r = typable.get(c)
        if r is None:
            r = typable[c] = sjis(c) in cells
        return r

    chars = collections.defaultdict(collections.Counter)
    stat = collections.defaultdict(lambda: [0, 0, 0, 0])
    for source, lines in seen.items():
        kind = kinds[source]
        s = stat[kind]
        for line in lines:
            for sentence in corpus.sentences(line):
                jp = [c for c in sentence if corpus.japanese(c)]
                chars[kind].update(jp)
                if len(jp) >= 6:
                    s[2] += 1
                    s[3] += all(ok(c) for c in jp)
    print('%-10s %9s %8s %8s %8s' % ('kind', 'chars', 'typable', 'sentences', 'whole'))
    for kind in corpus.KINDS:
        c = chars[kind]
        total = sum(c.values())
        if not total:
            continue
        good = sum(n for ch, n in c.items() if ok(ch))
        s = stat[kind]
        print('%-10s %9d %7.2f%% %8d %7.2f%%' % (kind, total, 100.0 * good / total, s[2],
                                                100.0 * s[3] / max(s[2], 1)))
    if args.missing:
        for kind in corpus.KINDS:
            lack = [(n, ch) for ch, n in chars[kind].items() if not ok(ch)]
            lack.sort(reverse=True)
            print('%-10s lacks %s' % (kind, ' '.join('%s%d' % (ch, n) for n, ch in lack[:args.missing])))
    if args.counts:
        ranks = readcounts(args.counts)
        print('\ncoverage of the held-out text by the N most frequent characters of the counts')
        print('%-10s ' % 'kind' + ' '.join('%7d' % n for n in TOPS))
        everything = collections.Counter()
        for kind in corpus.KINDS:
            everything.update(chars[kind])
        for kind in corpus.KINDS + ['all']:
            c = everything if kind == 'all' else chars[kind]
            total = sum(c.values())
            if not total:
                continue
            row = []
            for n in TOPS:
                top = set(ranks[:n])
                row.append('%6.1f%%' % (100.0 * sum(c[ch] for ch in top) / total))
            print('%-10s ' % kind + ' '.join(row))


if __name__ == '__main__':
    main()
