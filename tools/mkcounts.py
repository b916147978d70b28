#!/usr/bin/python3
"""Counts the characters and words of the Japanese running text that
Debian ships (tools/corpus.py names it), for the table and the course.

    tools/corpus.py fetch /work/corpus        # once: packages, unpacked
    /usr/bin/python3 tools/mkcounts.py /work/corpus [-o data/sources]

Needs mecab with its UTF-8 IPA dictionary and Debian's python3-mecab
(which only /usr/bin/python3 sees): mecab mecab-ipadic-utf8 python3-mecab.
Neither ./check nor the makers run this; they read what it writes:

  chars.tsv        char TAB count, every character that is neither ASCII
                   nor white space, most frequent first; the count is the
                   weighted one (below), per hundred million characters
  words.tsv        word TAB reading TAB count TAB base TAB pos, the 50,000
                   most frequent words as written (mecab's surface form),
                   most frequent first: the reading in hiragana (empty
                   where mecab does not know the word and it is not
                   kana), the weighted count per hundred million words,
                   the dictionary form and the part of speech (mecab's
                   first two levels, as 名詞-固有名詞) of the word's most
                   frequent analysis; only words with kana or kanji in
                   them and nothing ASCII
  charsources.tsv  the raw count of every character in every source, a
                   header line naming the sources
  sources.tsv      each source: its kind, weight, files, characters and
                   words counted, and the files held back
  packages.tsv     every package read (counted or held), its version and
                   its sources

Weighting: each source's counts are divided by the source's size, then
multiplied by its weight (corpus.SOURCES), summed over the sources and
scaled to a hundred million. Lines repeated within a source (page headers, the
same message in two catalogues) count once. The files that corpus.held
picks are never read here: they measure the table (tools/coverage.py).
"""

import argparse
import collections
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

NWORDS = 50000
SCALE = 100000000     # counts are per hundred million characters (words)
tagger = None


def hiragana(s):
    return ''.join(chr(ord(c) - 0x60) if 'ァ' <= c <= 'ヶ' and c not in 'ヵヶ' else c for c in s)


def kana(s):
    return all('ぁ' <= c <= 'ゖ' or 'ァ' <= c <= 'ヺ' or c == 'ー' for c in s)


def startmecab():
    global tagger
    import MeCab
    tagger = MeCab.Tagger()


def countwords(chunk):
    """(surface, reading) -> [count, {base: n}, {pos: n}] for some lines."""
    out = {}
    for line in chunk:
        node = tagger.parseToNode(line)
        while node:
            surface = node.surface
            if surface and corpus.written(surface) and all(corpus.japanese(c) for c in surface):
                f = node.feature.split(',')
                if f[0] != '記号' and f[0] != 'BOS/EOS':
                    reading = f[7] if len(f) > 7 and f[7] != '*' else (surface if kana(surface) else '')
                    base = f[6] if len(f) > 6 and f[6] != '*' else surface
                    key = (surface, hiragana(reading))
                    e = out.get(key)
                    if e is None:
                        e = out[key] = [0, collections.Counter(), collections.Counter()]
                    e[0] += 1
                    e[1][base] += 1
                    e[2][f[0] if f[1] == '*' else f[0] + '-' + f[1]] += 1
            node = node.next
    return out


def commonest(counter):
    """The most frequent key, the first in code order of equal ones, so
    that the output does not hang on the order the workers finish in."""
    return min(counter.items(), key=lambda t: (-t[1], t[0]))[0]


def chunks(items, n):
    for i in range(0, len(items), n):
        yield items[i:i + n]


def weighted(per_source, weights):
    """Sum of each source's shares times its weight, per SCALE."""
    sizes = {s: sum(c.values()) for s, c in per_source.items()}
    whole = SCALE
    wsum = sum(weights[s] for s in per_source if sizes[s])
    out = collections.Counter()
    for s, counts in per_source.items():
        if not sizes[s]:
            continue
        f = weights[s] / wsum * whole / sizes[s]
        for k, n in counts.items():
            out[k] += n * f
    return out


def main():
    ap = argparse.ArgumentParser(description='Count the characters and words of the corpus.')
    ap.add_argument('top', help='the folder tools/corpus.py fetch filled')
    ap.add_argument('-o', '--output', default='data/sources')
    args = ap.parse_args()
    xdir = os.path.join(args.top, 'x')
    weights = {s: w for s, _, w in corpus.SOURCES}
    kinds = {s: k for s, k, _ in corpus.SOURCES}

    lines = collections.OrderedDict((s, {}) for s, _, _ in corpus.SOURCES)
    nfiles = collections.Counter()
    pkgs = collections.defaultdict(set)
    for source, path, text in corpus.corpus(xdir, False):
        nfiles[source] += 1
        seen = lines[source]
        for line in text:
            if any(corpus.japanese(c) for c in line):
                seen[line] = None
    # What each package feeds and how many files each source holds back.
    held = collections.Counter()
    files = corpus.sourcefiles(xdir)
    hold = corpus.held(files)
    for source, pkg, path, _ in files:
        feeds = [source] + (['everyday'] if source in corpus.EVERYDAY_FROM else [])
        pkgs[pkg].update(feeds)
        if path in hold:
            held.update(feeds)

    chars, words = {}, {}
    with multiprocessing.Pool(initializer=startmecab) as pool:
        for source, seen in lines.items():
            text = list(seen)
            c = collections.Counter()
            for line in text:
                c.update(ch for ch in line if corpus.japanese(ch))
            chars[source] = c
            w = {}
            for part in pool.imap_unordered(countwords, chunks(text, 2000)):
                for k, (n, bases, poss) in part.items():
                    e = w.get(k)
                    if e is None:
                        w[k] = [n, bases, poss]
                    else:
                        e[0] += n
                        e[1].update(bases)
                        e[2].update(poss)
            words[source] = w
            print('mkcounts: %-10s %6d lines %9d chars %8d words' %
                  (source, len(text), sum(c.values()), sum(e[0] for e in w.values())),
                  file=sys.stderr)

    os.makedirs(args.output, exist_ok=True)
    wc = weighted(chars, weights)
    with open(os.path.join(args.output, 'chars.tsv'), 'w') as f:
        for c, n in sorted(wc.items(), key=lambda t: (-t[1], t[0])):
            if round(n) > 0:
                f.write('%s\t%d\n' % (c, round(n)))

    ww = weighted({s: collections.Counter({k: e[0] for k, e in w.items()})
                   for s, w in words.items()}, weights)
    bases, poss = collections.defaultdict(collections.Counter), collections.defaultdict(collections.Counter)
    for w in words.values():
        for k, (_, b, p) in w.items():
            bases[k].update(b)
            poss[k].update(p)
    top = sorted(ww.items(), key=lambda t: (-t[1], t[0]))[:NWORDS]
    with open(os.path.join(args.output, 'words.tsv'), 'w') as f:
        for (surface, reading), n in top:
            if round(n) > 0:
                f.write('%s\t%s\t%d\t%s\t%s\n' % (surface, reading, round(n),
                                                  commonest(bases[(surface, reading)]),
                                                  commonest(poss[(surface, reading)])))

    names = list(chars)
    allchars = sorted(wc, key=lambda c: (-wc[c], c))
    with open(os.path.join(args.output, 'charsources.tsv'), 'w') as f:
        f.write('char\t' + '\t'.join(names) + '\n')
        for c in allchars:
            f.write(c + '\t' + '\t'.join(str(chars[s][c]) for s in names) + '\n')

    with open(os.path.join(args.output, 'sources.tsv'), 'w') as f:
        f.write('source\tkind\tweight\tfiles\tchars\twords\theld files\n')
        for s in names:
            f.write('%s\t%s\t%g\t%d\t%d\t%d\t%d\n' % (
                s, kinds[s], weights[s], nfiles[s], sum(chars[s].values()),
                sum(e[0] for e in words[s].values()), held[s]))

    version = corpus.versions(xdir)
    with open(os.path.join(args.output, 'packages.tsv'), 'w') as f:
        f.write('package\tversion\tsources\n')
        for p in sorted(pkgs):
            f.write('%s\t%s\t%s\n' % (p, version.get(p, '?'), ','.join(sorted(pkgs[p]))))


if __name__ == '__main__':
    main()
