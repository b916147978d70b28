#!/usr/bin/env python3
"""Checks the course's sentences and lines with mecab; ./check runs it.

    tools/checkcourse.py [--sentences data/sentences.txt] [--allow data/allow.txt]
                         [--table data/zekin.tbl] [--book data/OKKRATXT]
                         [--blocklist data/blocklist.txt] [--words data/words.txt]

A sentence of the sentence file is refused when it is longer than 36
characters, does not end in 。, ！ or ？, holds a character the table does
not have, or holds a word mecab does not know and the allow-list (word,
tab, reading) does not list. mecab (with its UTF-8 IPA dictionary) tells
unknown words; a katakana word that it only knows in pieces of one
character (スマ・ホ) is unknown too.

Every line of the lesson book, every sentence and every word of the word
list is also matched against the blocklist: a line fails when it holds a
blocked word as written, or when mecab's base forms of the line hold
those of a blocked word (刺し殺した holds 刺し殺す).

Every failure is named, and the exit status is 1 when there is any.

    tools/checkcourse.py --assemble PART... [--allow-parts ALLOW...]

instead writes the sentence file and the allow-list from the writers'
parts: every sentence once, in the order of the parts, without those the
check refuses (each named on the standard error stream).
"""

import argparse
import re
import subprocess
import sys

MAXLEN = 36
ENDS = '。！？'
NKEYS = 40
# The two converters of Shift_JIS disagree on these; either is the same cell.
TWINS = {'〜': '～', '～': '〜', '−': '－', '－': '−'}


def readlines(path):
    with open(path, encoding='utf-8') as f:
        return [l.rstrip('\n') for l in f if l.strip() and not l.startswith('#')]


def decode(data):
    for enc in ('cp932', 'euc_jp'):
        try:
            return data.decode(enc)
        except UnicodeDecodeError:
            pass
    sys.exit('checkcourse: neither Shift_JIS nor EUC-JP')


def tablechars(path):
    lines = decode(open(path, 'rb').read()).split('\n')[1:NKEYS + 1]
    chars = set(''.join(l[:NKEYS] for l in lines))
    chars.update(TWINS[c] for c in list(chars) if c in TWINS)
    return chars


def bookcourse(path):
    """The drill lines of a lesson book: what follows the line after each header."""
    out, skip, inside = [], False, False
    for l in decode(open(path, 'rb').read()).split('\n'):
        if l.startswith('Lesson '):
            skip, inside = True, True
            continue
        if skip:
            skip = False
            continue
        if inside and l and not l.startswith('#'):
            out.append(l)
    return out


def analyse(lines):
    """mecab's tokens of each line: (surface, base, part of speech, known)."""
    try:
        p = subprocess.run(['mecab', '--node-format=%m\\t%s\\t%f[6]\\t%f[0]\\n',
                            '--unk-format=%m\\t1\\t%m\\t%f[0]\\n', '--eos-format=EOS\\n'],
                           input='\n'.join(lines) + '\n', capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    out, cur = [], []
    for row in p.stdout.split('\n'):
        if row == 'EOS':
            out.append(cur)
            cur = []
        elif row:
            f = row.split('\t')
            base = f[2] if len(f) > 2 and f[2] != '*' else f[0]
            cur.append((f[0], base, f[3] if len(f) > 3 else '', f[1] != '1'))
    if len(out) != len(lines):
        sys.exit('checkcourse: mecab gave %d lines for %d' % (len(out), len(lines)))
    return out


KATAKANA = re.compile('^[ァ-ヺー]+$')


def unknown(tokens):
    """Words mecab does not know: its own unknown words, and katakana runs
    that it cuts into pieces one of which is a single character."""
    bad, run = [], []

    def flush():
        if len(run) > 1 and any(len(t) == 1 for t in run):
            bad.append(''.join(run))
        run.clear()
    for surface, _, _, known in tokens:
        if not known:
            bad.append(surface)
        if KATAKANA.match(surface):
            run.append(surface)
        else:
            flush()
    flush()
    return bad


def blockmatcher(blocked):
    forms = analyse(blocked) or [[] for _ in blocked]
    pats = [(b, [t[1] for t in toks]) for b, toks in zip(blocked, forms)]

    def hits(line, toks, drill=False):
        """The blocked words of a line. A drill line of the book, which
        teaches and draws single characters, is matched as written alone,
        and not against the blocked words of one character."""
        bases = [t[1] for t in toks]
        found = []
        surfaces = [t[0] for t in toks]
        for b, seq in pats:
            # A blocked word of one character (銃) is that word alone, not
            # the character inside others or in a drill line.
            if len(b) == 1:
                if not drill and (b in surfaces or b in bases):
                    found.append(b)
            elif drill and b in line:
                found.append(b)
            elif drill:
                continue
            # One in kana, the words it begins (テロ, テロリスト), not a
            # word that only holds it (ステロイド).
            elif (b in line if not iskana(b) else any(w.startswith(b) for w in surfaces + bases)) \
                    or (seq and any(bases[i:i + len(seq)] == seq for i in range(len(bases)))):
                found.append(b)
        return found
    return hits


def kanaedict(path):
    """Reading -> True when EDICT writes a word of that reading in kana (a
    kana headword, or (uk)), False when only in kanji."""
    ed = {}
    with open(path, 'rb') as f:
        for raw in f:
            line = raw.decode('euc_jp', errors='replace')
            if ' /' not in line or line.startswith('\u3000'):
                continue
            head, _, rest = line.partition(' ')
            if rest.startswith('['):
                reading = rest[1:rest.index(']')]
                # A headword without kanji (ＯＦＦ [オフ]) is no kanji spelling.
                kana = '(uk)' in rest or not any('\u4e00' <= c <= '\u9fff' or c == '々' for c in head)
            else:
                reading, kana = head, True
            ed[reading] = ed.get(reading, False) or kana
    return ed


def iskana(w):
    return all('ぁ' <= c <= 'ヺ' or c == 'ー' for c in w)


def iskanaspelling(w, ed):
    return len(w) >= 2 and iskana(w) and ed.get(w) is False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--sentences', default='data/sentences.txt')
    ap.add_argument('--allow', default='data/allow.txt')
    ap.add_argument('--table', default='data/zekin.tbl')
    ap.add_argument('--book', default='data/OKKRATXT')
    ap.add_argument('--blocklist', default='data/blocklist.txt')
    ap.add_argument('--words', default='data/words.txt')
    ap.add_argument('--assemble', nargs='+', metavar='PART')
    ap.add_argument('--allow-parts', nargs='*', default=[], metavar='ALLOW')
    a = ap.parse_args()

    chars = tablechars(a.table)
    if a.assemble:
        assemble(a, chars)
        return
    allow = sorted((l.split('\t')[0] for l in readlines(a.allow)), key=len, reverse=True)
    sentences = readlines(a.sentences)
    failures = sentencefailures(sentences, allow, chars, a.allow)

    hits = blockmatcher(readlines(a.blocklist))
    for name, lines in (('sentence', sentences), ('word', [l.split('\t')[0] for l in readlines(a.words)]),
                        ('course line', bookcourse(a.book))):
        for line, t in zip(lines, analyse(lines)):
            found = hits(line, t, name == 'course line')
            if found:
                failures.append('%s %s: blocked word %s' % (name, line, ' '.join(found)))

    for f in failures:
        print('checkcourse: ' + f)
    if failures:
        sys.exit(1)
    print('checkcourse: %d sentences, the word list and the course are clean' % len(sentences))


def sentencefailures(sentences, allow, chars, allowname):
    failures = []
    masked = []
    for s in sentences:
        why = []
        if len(s) > MAXLEN:
            why.append('longer than %d characters' % MAXLEN)
        if not s or s[-1] not in ENDS:
            why.append('does not end in 。！？')
        out = sorted(set(c for c in s if c not in chars))
        if out:
            why.append('not in the table: ' + ''.join(out))
        if why:
            failures.append('sentence %s: %s' % (s, '; '.join(why)))
        m = s
        for w in allow:
            m = m.replace(w, '本')
        masked.append(m)
    toks = analyse(masked)
    if toks is None:
        sys.exit('checkcourse: mecab with mecab-ipadic-utf8 is needed (tools/deps installs them)')
    for s, t in zip(sentences, toks):
        bad = unknown(t)
        if bad:
            failures.append('sentence %s: unknown word %s (add it to %s with its reading)'
                            % (s, ' '.join(bad), allowname))
    return failures


def assemble(a, chars):
    seen, sentences = set(), []
    for part in a.assemble:
        for s in readlines(part):
            s = s.strip()
            if s not in seen:
                seen.add(s)
                sentences.append(s)
    allowed = {}
    for part in a.allow_parts:
        for l in readlines(part):
            w, _, r = l.partition('\t')
            allowed.setdefault(w.strip(), r.strip())
    order = sorted(allowed, key=len, reverse=True)
    hits = blockmatcher(readlines(a.blocklist))
    bad = set()
    for f in sentencefailures(sentences, order, chars, a.allow):
        print('checkcourse: dropped ' + f, file=sys.stderr)
        bad.add(f.split(' ')[1].rstrip(':'))
    for s, t in zip(sentences, analyse(sentences)):
        if hits(s, t):
            print('checkcourse: dropped sentence %s: blocked word' % s, file=sys.stderr)
            bad.add(s)
    kept = [s for s in sentences if s not in bad]
    with open(a.sentences, 'w', encoding='utf-8') as f:
        f.write('# varku course sentences: everyday Japanese written for the course, one a line,\n'
                '# UTF-8, at most 36 characters, each ending in 。！？ (CC BY-SA, as the course)\n')
        f.writelines(s + '\n' for s in kept)
    with open(a.allow, 'w', encoding='utf-8') as f:
        f.write('# Words of the sentences that mecab does not know: word<TAB>reading\n')
        f.writelines('%s\t%s\n' % (w, allowed[w]) for w in sorted(allowed))
    print('checkcourse: %d sentences kept of %d' % (len(kept), len(sentences)), file=sys.stderr)


if __name__ == '__main__':
    main()
