#!/usr/bin/env python3
"""Makes the course's word list data/words.txt from the word counts.

    tools/mkwords.py [--counts data/sources/words.tsv] [--edict /usr/share/edict/edict]
                     [--blocklist data/blocklist.txt] [--table data/zekin.tbl]
                     [--sentences data/sentences.txt] [-o data/words.txt]

The counts hold words as mecab split the texts (word, reading, count, or
word and count); the words of the course's own sentences (mecab's
dictionary forms) are added to them with a weight far above the counted
texts, which lean on help pages and game stories; the names those
texts hold (mecab's proper nouns) are left out. Only common words go
into the list, those EDICT marks (P), in the form people write them:

- a word with a kanji is kept as written, when EDICT knows it and marks
  that entry common, and in kana when that entry's main sense is (uk)
  (いずれ, not 何れ);
- a kana word is kept when people write it in kana and it is common: a
  common kana headword, or a common kanji headword with that reading
  whose main sense is tagged (uk);
- any other kana word is a kana spelling of a word written in kanji
  (かいし for 開始): its count goes to the kanji form EDICT marks common,
  the one the counts hold most often;
- a word EDICT does not know is left out, and so every word is spelt as
  an EDICT headword: none mixes hiragana and katakana unless EDICT does.

The counts hold few words of some school kanji (机, 童): for every
character of the table that fewer than three counted words hold, the
list ends with up to three of the shortest common EDICT words (P) that
hold it and only characters of the table, with a count of 0.

A word is also left out when its main sense (the tags before the first
gloss) is vulgar, derogatory, sensitive, rude (X), colloquial, archaic,
obsolete or obscure, when it is a kana suffix, prefix or particle
(めく, メガ), a rare kana word, one kana repeated or cut off at a small
tsu, and when the blocklist holds it: a blocked word
in kanji blocks every word that holds it, one in kana the words it
begins, and a kana word is blocked when it is the kana spelling (uk) of a
blocked word (ばか of 馬鹿). The words the blocklist kept out are named on
the standard error stream.

The list is UTF-8, one word a line: word, reading and count, tab-separated,
most frequent first. varku-mkbook reads the first field.
"""

import argparse
import re
import subprocess
import sys
from collections import defaultdict

BAD_TAGS = {'vulg', 'derog', 'sens', 'X', 'arch', 'obs', 'obsc', 'col'}
OFFENSIVE = {'vulg', 'derog', 'sens', 'X'}
FRAGMENT_TAGS = {'suf', 'pref', 'prt'}
MAX_CHARS = 12
MIN_KANA_COUNT = 100     # per hundred million words, as the counts are


def kanaonly(w):
    return all('\u3041' <= c <= '\u30ff' or c == 'ー' for c in w)


def haskanji(w):
    return any('\u4e00' <= c <= '\u9fff' or c == '々' for c in w)


def mixed(w):
    return any('\u3041' <= c <= '\u309f' for c in w) and any('\u30a1' <= c <= '\u30fa' for c in w)


def tohira(w):
    return ''.join(chr(ord(c) - 0x60) if '\u30a1' <= c <= '\u30f6' else c for c in w)


def isblocked(form, rd, blocked):
    """A blocked word in kanji blocks every word that holds it (殺人 in
    殺人犯); one in kana only the words it begins, since inside a longer
    kana word it is mostly chance: エロ in イエロー, テロ in ステロイド;
    one of a single character only itself."""
    for b in blocked:
        # A blocked word of one character (銃) is that word alone.
        if len(b) == 1:
            if form == b:
                return True
        elif b == rd or (form.startswith(b) if kanaonly(b) else b in form):
            return True
    return False


def readblocklist(path):
    words = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                words.append(line)
    return words


TAG = re.compile(r'\(([^()]*)\)\s*')


def maintags(gloss):
    """Tags of the entry and its first sense: the parentheses that open
    the first gloss, and those of the gloss's numbered first sense."""
    tags, first = set(), gloss.split('/')[1] if '/' in gloss else gloss
    while True:
        m = TAG.match(first)
        if not m:
            break
        for t in m.group(1).split(','):
            tags.add(t.strip())
        first = first[m.end():]
    return tags


class entry:
    __slots__ = ('head', 'reading', 'tags', 'common')

    def __init__(self, head, reading, tags, common):
        self.head, self.reading, self.tags, self.common = head, reading, tags, common


def readedict(path):
    byhead, byreading = defaultdict(list), defaultdict(list)
    with open(path, 'rb') as f:
        for raw in f:
            line = raw.decode('euc_jp', errors='replace').rstrip('\n')
            if line.startswith('\u3000') or ' /' not in line:
                continue
            head, _, rest = line.partition(' ')
            reading = head
            if rest.startswith('['):
                reading, _, rest = rest[1:].partition('] ')
            e = entry(head, reading, maintags(rest), '/(P)/' in rest)
            byhead[head].append(e)
            byreading[tohira(reading)].append(e)
    return byhead, byreading


# Parts of speech that make a word of a drill line; particles, endings
# and symbols are drilled inside sentences.
WORD_POS = {'名詞', '動詞', '形容詞', '副詞', '連体詞', '接続詞', '感動詞'}
# Verb endings that mecab files as verbs.
ENDINGS = {'れる', 'られる', 'せる', 'させる', 'がる', 'すぎる'}


def readcounts(path):
    """(word, reading, count): the dictionary form where the counts give
    one (a verb as 使う, not 使っ), the reading only where it is the
    form's own."""
    counts = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            fields = line.rstrip('\n').split('\t')
            nums = [i for i, x in enumerate(fields) if i > 0 and x.isdigit()]
            if not nums:
                continue
            at = nums[0]
            word, n = fields[0], int(fields[at])
            reading = fields[1] if at >= 2 else ''
            # The part of speech, to its first level (名詞 of 名詞-一般).
            if len(fields) > at + 2 and re.split('[-,/]', fields[at + 2])[0] not in WORD_POS:
                continue
            # Names (エルフ, グアテマラ) are the games' and the help pages'
            # own; those the course's sentences use come in with them.
            if len(fields) > at + 2 and ('接尾' in fields[at + 2] or '固有名詞' in fields[at + 2]):
                continue
            if len(fields) > at + 1 and fields[at + 1] and fields[at + 1] != word:
                word, reading = fields[at + 1], ''
            if word not in ENDINGS:
                counts.append((word, reading, n))
    return counts


# How much more a word of the course's sentences counts than one of the
# counted texts, per word of each.
SENTENCE_WEIGHT = 4


def sentencecounts(path):
    """(word, reading, count) of the sentences' words as mecab gives them
    (the dictionary form), on the scale of the counts."""
    try:
        with open(path, encoding='utf-8') as f:
            lines = [l.strip() for l in f if l.strip() and not l.startswith('#')]
        p = subprocess.run(['mecab', '--node-format=%f[0]\\t%f[1]\\t%f[6]\\n', '--eos-format='],
                           input='\n'.join(lines) + '\n', capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        sys.exit('mkwords: the sentences need mecab with mecab-ipadic-utf8 (tools/deps --check installs them)')
    n, tokens = defaultdict(int), 0
    for row in p.stdout.split('\n'):
        pos, sub, base = (row.split('\t') + ['', ''])[:3]
        if not base:
            continue
        tokens += 1
        # Suffixes (さん, 時半, ヵ月) and the dependent adjectives of
        # 見やすい and 読みにくい are pieces of words, as the counts
        # leave them out too.
        if sub == '接尾' or (pos == '形容詞' and sub == '非自立'):
            continue
        if pos in WORD_POS and base != '*':
            n[base] += 1
    scale = SENTENCE_WEIGHT * 100_000_000 / max(1, tokens)
    return [(w, '', int(k * scale)) for w, k in n.items()]


def clean(e):
    return not (e.tags & BAD_TAGS)


def spelt(word, reading, byhead, byreading, written):
    """The word as people write it, with its reading, or None."""
    if not kanaonly(word):
        # The entry of the word's reading, else its common one.
        es = byhead.get(word, [])
        if reading:
            es = [e for e in es if tohira(e.reading) == tohira(reading)] or es
        es = sorted(es, key=lambda e: not e.common)
        if not es or not clean(es[0]) or not es[0].common:
            return None
        # People write a word of (uk) in kana (いずれ, not 何れ; うまい,
        # not 上手い): the drill line should too; but a reading that mixes
        # the two kana (だんボール) is nobody's spelling.
        if 'uk' in es[0].tags and kanaonly(es[0].reading) and not mixed(es[0].reading):
            return es[0].reading, es[0].reading
        return word, es[0].reading
    kana = [e for e in byhead.get(word, []) if e.head == e.reading]
    if any(e.tags & OFFENSIVE for e in kana):
        return None
    # A suffix or particle (めく, だい, づつ) alone on a drill
    # line reads as a piece of some longer word.
    kana = [e for e in kana if not e.tags & FRAGMENT_TAGS]
    if any(clean(e) and e.common for e in kana):
        return word, word
    # A kana headword that is only archaic or rare (なる, the suffix) leaves
    # the word to the entries written in kanji (成る (uk), to become).
    # A reading that mixes hiragana and katakana (ソれん) is nobody's spelling.
    if mixed(word):
        return None
    same = [e for e in byreading.get(tohira(word), []) if e.reading == word]
    if not same:
        return None
    # Only a spelling in kanji replaces the kana (not ＯＦＦ for オフ).
    same = [e for e in same if haskanji(e.head)]
    if not same:
        return None
    uk = [e for e in same if 'uk' in e.tags]
    if uk:
        return (word, word) if any(clean(e) and e.common for e in uk) else None
    # A kana spelling: the kanji form EDICT marks common, else the one the
    # texts write most; none when that leaves a tie.
    cands = [e for e in same if clean(e)]
    common = [e for e in cands if e.common]
    pool = common
    if not pool:
        return None
    pool.sort(key=lambda e: -written.get(e.head, 0))
    if len(pool) > 1 and written.get(pool[0].head, 0) == written.get(pool[1].head, 0):
        return None
    return pool[0].head, word


def tablechars(path):
    with open(path, 'rb') as f:
        lines = f.read().decode('cp932').split('\n')[1:41]
    return set(''.join(lines))


def fewwords(words, chars, byhead, blocked, reading):
    held = defaultdict(int)
    for w in words:
        for c in set(w):
            held[c] += 1
    have = set(words)
    extra = []
    common = sorted((h for h, es in byhead.items()
                     if any(e.common for e in es) and clean(es[0]) and not kanaonly(h)),
                    key=lambda h: (len(h), h))
    for c in sorted(chars):
        if held[c] >= 3 or kanaonly(c):
            continue
        for h in common:
            if held[c] >= 3:
                break
            if c in h and h not in have and len(h) <= MAX_CHARS and all(x in chars for x in h) \
                    and not isblocked(h, '', blocked):
                have.add(h)
                extra.append(h)
                reading[h] = tohira(next(e for e in byhead[h] if e.common).reading)
                total_add = set(h)
                for x in total_add:
                    held[x] += 1
    return extra


def main():
    ap = argparse.ArgumentParser(description='Make the course word list.')
    ap.add_argument('--counts', default='data/sources/words.tsv')
    ap.add_argument('--edict', default='/usr/share/edict/edict')
    ap.add_argument('--blocklist', default='data/blocklist.txt')
    ap.add_argument('--table', default='data/zekin.tbl')
    ap.add_argument('--sentences', default='data/sentences.txt')
    ap.add_argument('-o', '--output', default='data/words.txt')
    args = ap.parse_args()

    byhead, byreading = readedict(args.edict)
    blocked = readblocklist(args.blocklist)
    counts = readcounts(args.counts)
    written = defaultdict(int)
    for w, _, n in counts:
        written[w] += n

    # The counts come from help pages and game stories as much as from
    # everyday text; the course's own everyday sentences weigh in far
    # above them, so that a word of daily life comes before a word of
    # either.
    counts += sentencecounts(args.sentences)
    # A kana spelling of a blocked word is blocked too: ばか as 馬鹿.
    # Only where EDICT says the word is usually written in kana: 大隊 and
    # だいたい only sound alike.
    blockedkana = set(tohira(e.reading) for b in blocked for e in byhead.get(b, []) if 'uk' in e.tags)
    total, reading, caught = defaultdict(int), {}, set()
    for w, r, n in counts:
        s = spelt(w, r, byhead, byreading, written)
        if s is None:
            continue
        form, rd = s
        # One character is a word when it is a kanji (盾, 卵), not a kana.
        if len(form) > MAX_CHARS or (len(form) < 2 and kanaonly(form)):
            continue
        if isblocked(form, rd, blocked) or (kanaonly(form) and tohira(form) in blockedkana):
            caught.add(form)
            continue
        total[form] += n
        reading.setdefault(form, tohira(rd))

    # Rare kana words are mostly pieces that mecab cut out of longer ones
    # (チッ, しこ), or cries (アアア).
    for w in [w for w in total if kanaonly(w)]:
        if total[w] < MIN_KANA_COUNT or len(set(w)) == 1 or w[-1] in 'っッ':
            del total[w]
    words = sorted(total, key=lambda w: (-total[w], w))
    words += fewwords(words, tablechars(args.table), byhead, blocked, reading)
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write('# varku course words: tools/mkwords.py from %s and EDICT (EDRDG, CC BY-SA 3.0)\n'
                '# word<TAB>reading<TAB>count, most frequent first\n' % args.counts.split('/')[-1])
        for w in words:
            f.write('%s\t%s\t%d\n' % (w, reading[w], total.get(w, 0)))
    print('mkwords: %d words; the blocklist kept out %d: %s'
          % (len(words), len(caught), ' '.join(sorted(caught, key=lambda w: -written.get(w, 0)))), file=sys.stderr)


if __name__ == '__main__':
    main()
