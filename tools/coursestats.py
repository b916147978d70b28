#!/usr/bin/env python3
"""Measures a lesson book against what the course is meant to be.

    tools/coursestats.py [--book data/OKKRATXT] [--table data/zekin.tbl]
                         [--counts data/sources/chars.tsv] [--sentences data/sentences.txt]
                         [--words data/words.txt] [--edict /usr/share/edict/edict]
                         [--levels data/levels.tsv] [--lessons]

Prints: the characters lesson 1 teaches and the most any lesson teaches;
the share of running text (the counts) that the characters taught by
lessons 4 and 10 cover; line lengths and lines per lesson; sentence lines
(each one line of the sentence file) from lesson 41 on, in the last 16
lessons and by ranges of lessons, and the lessons from 12 on that end in
none; the sentences drilled, of the file, and the most uses of one; how
often and how far apart the characters come back inside words or
sentences; the share of typed characters on each lesson's chart (its
hand order); the first lesson of the kanji of each level (median, last,
and those past their lesson); and, with EDICT, the share of the word
lines' words that EDICT marks common (P) and, with mecab, the word
tokens that are kana spellings of words written in kanji. --lessons adds
a line per lesson.
"""

import argparse
import statistics
import subprocess
import sys

NKEYS = 40
ENDS = '。！？'


def decode(data):
    for enc in ('cp932', 'euc_jp'):
        try:
            return data.decode(enc), enc
        except UnicodeDecodeError:
            pass
    sys.exit('coursestats: neither Shift_JIS nor EUC-JP')


def readtable(path):
    """Character -> hand order (0 LL, 1 LR, 2 RL, 3 RR)."""
    text, _ = decode(open(path, 'rb').read())
    rows = [l for l in text.split('\n') if l and not l.startswith('#')][1:NKEYS + 1]
    where = {}
    for k, row in enumerate(rows):
        for j, c in enumerate(row[:NKEYS]):
            where.setdefault(c, (j % 10 >= 5) * 2 + (k % 10 >= 5))
    return where


def readbook(path):
    text, _ = decode(open(path, 'rb').read())
    lessons, cur = [], None
    lines = text.split('\n')
    i = 0
    while i < len(lines):
        l = lines[i]
        if l.startswith('Lesson '):
            name, _, ho = l[7:].partition(':')
            cur = {'name': name, 'ho': {'LL': 0, 'LR': 1, 'RL': 2, 'RR': 3}.get(ho[:2], -1), 'lines': []}
            lessons.append(cur)
            i += 2
            continue
        if cur is not None and l and not l.startswith('#'):
            cur['lines'].append(l)
        i += 1
    return lessons


def readtsv(path, col=0):
    out = []
    with open(path, encoding='utf-8') as f:
        for l in f:
            if l.startswith('#') or not l.strip():
                continue
            out.append(l.rstrip('\n').split('\t'))
    return out


def wave(s):
    return s.replace('～', '〜')


def sentencesplit(line, sentences):
    """The sentences a line is made of, or None."""
    line = wave(line)
    best = {0: []}
    for i in range(len(line)):
        if i not in best:
            continue
        for j in range(i + 1, len(line) + 1):
            if line[j - 1] in ENDS and line[i:j] in sentences and j not in best:
                best[j] = best[i] + [line[i:j]]
    return best.get(len(line))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--book', default='data/OKKRATXT')
    ap.add_argument('--table', default='data/zekin.tbl')
    ap.add_argument('--counts', default='data/sources/chars.tsv')
    ap.add_argument('--sentences', default='data/sentences.txt')
    ap.add_argument('--words', default='data/words.txt')
    ap.add_argument('--edict', default='/usr/share/edict/edict')
    ap.add_argument('--levels', default='data/levels.tsv')
    ap.add_argument('--lessons', action='store_true')
    a = ap.parse_args()

    where = readtable(a.table)
    lessons = readbook(a.book)
    counts = {r[0]: int(r[-1]) for r in readtsv(a.counts) if len(r) >= 2 and r[-1].isdigit()}
    sentences = set(wave(r[0]) for r in readtsv(a.sentences))
    words = set(r[0] for r in readtsv(a.words))
    n = len(lessons)

    taught, fresh = {}, []
    for i, ls in enumerate(lessons, 1):
        new = []
        for l in ls['lines']:
            for c in l:
                if c not in taught:
                    taught[c] = i
                    new.append(c)
        fresh.append(new)
    total = sum(counts.values())

    def coverage(k):
        return sum(v for c, v in counts.items() if taught.get(c, n + 1) <= k) / total

    print('lessons %d, characters taught %d' % (n, len(taught)))
    print('lesson 1 teaches %d: %s; most in one lesson: %d' % (len(fresh[0]), ''.join(fresh[0]), max(map(len, fresh))))
    print('coverage of running text: by lesson 4 %.1f %%, by lesson 10 %.1f %%' % (100 * coverage(4), 100 * coverage(10)))
    early = max((len(l) for ls in lessons[:4] for l in ls['lines']), default=0)
    longest = max(len(l) for ls in lessons for l in ls['lines'])
    counts_lines = [len(ls['lines']) for ls in lessons]
    print('longest line: lessons 1-4 %d, all %d; lines per lesson %d to %d'
          % (early, longest, min(counts_lines), max(counts_lines)))

    kinds, uses = [], {}
    for ls in lessons:
        k = []
        for l in ls['lines']:
            parts = sentencesplit(l, sentences)
            if parts and len(parts) == 1 and len(l) <= 36:
                k.append('s')
                for p in parts:
                    uses[p] = uses.get(p, 0) + 1
            elif all(p in words for p in l.split('、')) or \
                    (l.startswith('「') and l.endswith('」') and all(p in words for p in l[1:-1].split('」「'))):
                k.append('w')
            else:
                k.append('d')
        kinds.append(k)

    def share(ks, kind):
        flat = [x for k in ks for x in k]
        return 100 * flat.count(kind) / max(1, len(flat))
    first = next((i for i, k in enumerate(kinds, 1) if 's' in k), None)
    print('sentence lines: from lesson %s on; %.1f %% of lines from lesson 41, %.1f %% in the last 16'
          % (first, share(kinds[40:], 's'), share(kinds[-16:], 's')))
    ends = sum(1 for k in kinds[(first or n) - 1:] if k and k[-1] == 's')
    print('lessons from there that end in a sentence line: %d of %d' % (ends, n - (first or n) + 1))
    print('distinct sentences %d, most uses of one %d; word lines %.1f %%, drawn lines %.1f %%'
          % (len(uses), max(uses.values(), default=0), share(kinds, 'w'), share(kinds, 'd')))

    # Review: the later lessons where a character stands in a word or a
    # sentence line.
    back = {c: [] for c in taught}
    for i, (ls, k) in enumerate(zip(lessons, kinds), 1):
        seen = set()
        for l, kind in zip(ls['lines'], k):
            if kind != 'd':
                seen.update(l)
        for c in seen:
            if taught.get(c, i) < i:
                back[c].append(i)
    due = [c for c, t in taught.items() if t <= n - 16]
    short = [c for c in due if len(back[c]) < 3]
    spread = [c for c in due if back[c] and back[c][-1] - taught[c] >= 16]
    growing = 0
    for c in due:
        b = back[c]
        # distances 1, 4 and 16 or so: a first return soon, one later, one much later
        if len(b) >= 3 and any(x - taught[c] >= 16 for x in b) and any(4 <= x - taught[c] < 16 for x in b) \
                and b[0] - taught[c] <= 3:
            growing += 1
    print('review: %d characters taught before the last 16 lessons; %d come back in fewer than 3 later lessons%s'
          % (len(due), len(short), (' (' + ''.join(short[:40]) + ')') if short else ''))
    # What no word or sentence holds can only come back in drawn lines.
    anyline = {c: set() for c in short}
    for i, ls in enumerate(lessons, 1):
        for l in ls['lines']:
            for c in set(l) & anyline.keys():
                if taught[c] < i:
                    anyline[c].add(i)
    drawnback = [c for c in short if len(anyline[c]) >= 3]
    if drawnback:
        print('        of those, %d come back in 3 or more drawn lines (%s)' % (len(drawnback), ''.join(drawnback)))
    print('        %d come back within 3 lessons, again 4 to 15 later and again 16 or more later; %d at 16 or more'
          % (growing, len(spread)))
    older = []
    for i, ls in enumerate(lessons, 1):
        cs = set(c for l, kind in zip(ls['lines'], kinds[i - 1]) if kind != 'd' for c in l)
        older.append(sum(1 for c in cs if taught.get(c, i) < i - 4))
    print('        characters older than four lessons in a lesson: median %d' % statistics.median(older))

    shares = []
    for ls in lessons:
        on = tot = 0
        for l in ls['lines']:
            for c in l:
                tot += 1
                on += where.get(c) == ls['ho']
        shares.append(100 * on / max(1, tot))
    worst = min(range(n), key=lambda i: shares[i])
    print('chart share: median %.1f %%, lowest %.1f %% (lesson %s)'
          % (statistics.median(shares), shares[worst], lessons[worst]['name']))
    if a.lessons:
        for i, ls in enumerate(lessons):
            print('  %3s %s new %2d lines %2d kinds %-12s chart %5.1f %%'
                  % (ls['name'], 'LL LR RL RR'.split()[ls['ho']], len(fresh[i]), len(ls['lines']),
                     ''.join(kinds[i]), shares[i]))

    levels(a.levels, taught, n)
    sentenceshares(kinds, len(uses), len(sentences))
    commonwords(lessons, kinds, a.edict)
    kanaspellings(lessons, a.edict)


def levels(path, taught, n):
    """When the characters of each level (levels.tsv) are first taught."""
    try:
        rows = readtsv(path)
    except OSError:
        print('levels: no %s' % path)
        return
    for level, name, by in (('1', 'level 1 (grade 1, JLPT 4)', 30), ('2', 'level 2 (grade 2, JLPT 3)', 70)):
        cs = [r[0] for r in rows if len(r) >= 2 and r[1] == level]
        at = sorted(taught.get(c, n + 1) for c in cs)
        if not at:
            continue
        late = [c for c in cs if taught.get(c, n + 1) > by]
        print('%s: %d kanji, first taught median lesson %s, last %d; %d after lesson %d%s'
              % (name, len(at), statistics.median(at), at[-1], len(late), by,
                 (' (' + ''.join(late[:30]) + ')') if late else ''))


def sentenceshares(kinds, distinct, insentences):
    n = len(kinds)

    def share(lo, hi):
        flat = [x for k in kinds[lo - 1:hi] for x in k]
        return 100 * flat.count('s') / max(1, len(flat))
    ranges = [(1, 11), (12, 30), (12, 60), (61, n - 16), (n - 15, n)]
    print('sentence lines by lessons: ' + ', '.join('%d-%d %.1f %%' % (lo, hi, share(lo, hi)) for lo, hi in ranges))
    unended = [i for i, k in enumerate(kinds, 1) if i >= 12 and (not k or k[-1] != 's')]
    print('lessons from 12 on that do not end in a sentence line: %d%s'
          % (len(unended), (' (' + ' '.join(map(str, unended[:20])) + ')') if unended else ''))
    print('sentences used: %d of %d (%.1f %%)' % (distinct, insentences, 100 * distinct / max(1, insentences)))


def commonwords(lessons, kinds, edict):
    """The share of the word lines' words that EDICT marks common (P)."""
    common = set()
    try:
        with open(edict, 'rb') as f:
            for raw in f:
                line = raw.decode('euc_jp', errors='replace')
                if '/(P)/' not in line:
                    continue
                head, _, rest = line.partition(' ')
                common.add(head)
                if rest.startswith('['):
                    common.add(rest[1:rest.index(']')])
    except OSError:
        print('common words: no %s' % edict)
        return
    tokens = marked = 0
    rare = {}
    for ls, k in zip(lessons, kinds):
        for l, kind in zip(ls['lines'], k):
            if kind != 'w':
                continue
            for w in l.split('、'):
                tokens += 1
                if w in common:
                    marked += 1
                else:
                    rare[w] = rare.get(w, 0) + 1
    top = sorted(rare.items(), key=lambda t: -t[1])[:20]
    print('word tokens in word lines %d, common (EDICT P) %.1f %%; others: %s'
          % (tokens, 100 * marked / max(1, tokens), ' '.join('%s %d' % t for t in top)))


def kanaspellings(lessons, edict):
    try:
        import checkcourse
    except ImportError:
        sys.path.insert(0, __file__.rsplit('/', 1)[0])
        import checkcourse
    try:
        ed = checkcourse.kanaedict(edict)
    except OSError:
        print('kana spellings: no %s' % edict)
        return
    lines = [l for ls in lessons for l in ls['lines']]
    tokens = checkcourse.analyse(lines)
    if tokens is None:
        print('kana spellings: no mecab')
        return
    words = spelt = 0
    flagged = {}
    for toks in tokens:
        for surface, base, pos, known in toks:
            if pos == '記号':
                continue
            words += 1
            # An inflected word is looked up in its dictionary form.
            form = base if pos in ('動詞', '形容詞', '助動詞') else surface
            if checkcourse.iskanaspelling(form, ed):
                spelt += 1
                flagged[base] = flagged.get(base, 0) + 1
    top = sorted(flagged.items(), key=lambda t: -t[1])[:15]
    print('word tokens %d, kana spellings of kanji words %d (%.2f %%): %s'
          % (words, spelt, 100 * spelt / max(1, words), ' '.join('%s %d' % t for t in top)))


if __name__ == '__main__':
    main()
