#!/usr/bin/env python3
"""The Japanese running text that the character and word counts come from.

Debian ships a good deal of modern Japanese: the help of a few large
programs, the manual pages, some guides and tutorials, the message
catalogues of desktop programs and the story text of a few games. This
module names those packages, fetches them without installing them, reads
their text out of the markup they come in, and splits every source into
the files the counts are made from and the files held back to measure
the table on.

    tools/corpus.py fetch DIR     download the packages into DIR/debs and
                                  unpack each into DIR/x/PACKAGE, with
                                  DIR/x/VERSIONS naming what was taken
    tools/corpus.py stats DIR     what each source holds, counted and held

DIR is scratch space outside the repository (a gigabyte and a half of
packages, three unpacked): none of the texts are committed, only the
counts that tools/mkcounts.py makes from them.
"""

import gzip
import hashlib
import html
import os
import re
import struct
import subprocess
import sys
import zipfile

# Packages with text in them. Message catalogues are read from every one
# of them that has Japanese ones, whatever the package is for.
DOC_PACKAGES = [
    'libreoffice-help-ja', 'gimp-help-ja', 'lilypond-doc-html-ja',
    'kicad-doc-ja', 'debian-reference-ja', 'debian-policy-ja',
    'developers-reference-ja', 'aptitude-doc-ja', 'debian-faq-ja',
    'debian-edu-doc-ja', 'debian-handbook', 'maint-guide-ja', 'manpages-ja',
    'manpages-ja-dev',
    'gnome-user-docs', 'vim-runtime',
]
L10N_PACKAGES = [
    'libreoffice-l10n-ja', 'firefox-esr-l10n-ja', 'thunderbird-l10n-ja',
]
GAME_PACKAGES = [
    'wesnoth-1.16-data', 'wesnoth-1.16-httt', 'wesnoth-1.16-tro',
    'wesnoth-1.16-sof', 'wesnoth-1.16-ei', 'wesnoth-1.16-l', 'wesnoth-1.16-nr',
    'wesnoth-1.16-sotbe', 'wesnoth-1.16-tsg', 'wesnoth-1.16-utbs',
    'wesnoth-1.16-did', 'wesnoth-1.16-dm', 'wesnoth-1.16-dw',
    'wesnoth-1.16-thot', 'wesnoth-1.16-low', 'wesnoth-1.16-trow',
    'widelands-data', 'flare-game', 'supertux-data', 'supertuxkart-data',
    'frozen-bubble-data', 'freeciv-data', 'minetest-data', 'lincity-ng-data',
    'tuxpaint-data', 'cataclysm-dda-data',
]
# Programs whose Japanese message catalogues (or help pages) are read.
DESKTOP_PACKAGES = [
    'gimp', 'gimp-data', 'inkscape', 'libgtk-3-common', 'libglib2.0-data',
    'nautilus-data', 'gedit-common', 'gnome-control-center-data',
    'evolution-common', 'evince-common', 'totem-common', 'rhythmbox-data',
    'gnome-shell-common', 'gnome-software-common', 'thunar-data',
    'xfce4-panel', 'xfce4-settings', 'mousepad', 'xfce4-terminal', 'ristretto',
    'vlc-l10n', 'gnucash-common', 'gramps', 'scribus-data', 'audacity-data',
    'git', 'apt', 'dpkg', 'aptitude-common', 'debconf-i18n', 'tasksel-data',
    'coreutils', 'grep', 'sed', 'tar', 'wget', 'diffutils', 'findutils',
    'man-db', 'util-linux-locales', 'e2fsprogs-l10n', 'passwd', 'sudo',
    'gettext', 'bash-doc', 'eog', 'gnome-calculator', 'gnome-calendar',
    'gnome-contacts', 'gnome-maps', 'gnome-weather', 'gnome-clocks',
    'gnome-todo', 'gnome-characters', 'gnome-disk-utility',
    'gnome-system-monitor', 'gnome-text-editor', 'gnome-terminal-data',
    'baobab', 'file-roller', 'cheese', 'simple-scan', 'shotwell-common',
    'transmission-common', 'pidgin-data', 'hexchat-common', 'claws-mail-i18n',
    'geany-common', 'gnumeric-common', 'abiword-common', 'darktable',
    'digikam-data', 'kdenlive-data', 'krita-data', 'synaptic', 'gparted',
    'brasero-common', 'yelp', 'epiphany-browser-data', 'lollypop',
    'celluloid', 'parole', 'gthumb-data', 'meld', 'pluma', 'caja-common',
    'mate-desktop-common', 'atril-common', 'engrampa-common', 'eom-common',
    'marco-common', 'mate-panel-common', 'mate-control-center-common',
    'nemo-data', 'cinnamon-l10n', 'libgweather-4-common', 'gnome-chess',
    'aisleriot', 'gnome-mines', 'gnome-sudoku', 'quadrapassel',
    'five-or-more', 'hitori', 'gnome-robots', 'tali', 'iagno',
    'gnome-klotski', 'gnome-mahjongg', 'gnome-nibbles', 'gnome-taquin',
    'gnome-tetravex', 'swell-foop', 'four-in-a-row', 'neverball-data',
    'pingus-data', '0ad-data-common',
]
PACKAGES = DOC_PACKAGES + L10N_PACKAGES + GAME_PACKAGES + DESKTOP_PACKAGES

# Wesnoth's catalogues that are its interface rather than its stories.
GAME_INTERFACE = ('wesnoth-lib.mo', 'wesnoth-editor.mo', 'wesnoth-help.mo')


def story(pkg, path):
    """A catalogue that tells a game's story: its people's lines, the
    scenarios, the descriptions of its world."""
    name = os.path.basename(path)
    if pkg.startswith('wesnoth-'):
        return name not in GAME_INTERFACE
    if pkg == 'widelands-data':
        return name.startswith(('scenario_', 'mp_scenario_', 'map_')) or name == 'tribes_encyclopedia.mo'
    return pkg in ('flare-game', 'supertux-data')


# Games whose one catalogue is a whole world told in everyday words: the
# survivors' talk, the things of a house and a town described. Such a
# catalogue is one file of a million characters, so it is read in PARTS
# parts (every PARTS-th run of RUN messages) that are held back one by
# one like the files of the other sources.
WORLD_PACKAGES = ('cataclysm-dda-data',)
PARTS = 10
RUN = 200

# The kinds of running text the table is measured on, and the sources.
# A source is a name, its kind and its weight in the weighted counts.
# Weights put each source's share of the counts, after normalising every
# source to the same size: help and reference pages are large and full of
# katakana terms, so the story text, the everyday sentences and the
# interfaces that people read every day are given more.
SOURCES = [
    ('lohelp', 'technical', 1.0),
    ('gimphelp', 'technical', 1.0),
    ('refdocs', 'technical', 1.0),
    ('man', 'manual', 1.5),
    ('tutorial', 'tutorial', 1.5),
    ('interface', 'interface', 1.5),
    ('story', 'fiction', 3.0),
    ('world', 'fiction', 2.0),
    ('everyday', 'everyday', 3.0),
]
KINDS = ['technical', 'manual', 'tutorial', 'fiction', 'everyday', 'interface']
# The sources whose short sentences make the everyday one.
EVERYDAY_FROM = ('interface', 'story', 'world')

HOLD_SHARE = 5          # one file in five (at least) of every source is held


def fetch(top):
    debs = os.path.join(top, 'debs')
    xdir = os.path.join(top, 'x')
    os.makedirs(debs, exist_ok=True)
    os.makedirs(xdir, exist_ok=True)
    for p in PACKAGES:
        if not any(f.startswith(p + '_') for f in os.listdir(debs)):
            r = subprocess.run(['apt-get', 'download', p], cwd=debs,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if r.returncode != 0:
                print('corpus: no package', p, file=sys.stderr)
    versions = []
    for f in sorted(os.listdir(debs)):
        if not f.endswith('.deb'):
            continue
        path = os.path.join(debs, f)
        name = subprocess.check_output(['dpkg-deb', '-f', path, 'Package'], text=True).strip()
        version = subprocess.check_output(['dpkg-deb', '-f', path, 'Version'], text=True).strip()
        if name not in PACKAGES:
            continue
        dest = os.path.join(xdir, name)
        if not os.path.isdir(dest):
            subprocess.check_call(['dpkg-deb', '-x', path, dest])
        versions.append('%s\t%s\n' % (name, version))
    with open(os.path.join(xdir, 'VERSIONS'), 'w') as f:
        f.writelines(versions)


def versions(xdir):
    out = {}
    with open(os.path.join(xdir, 'VERSIONS')) as f:
        for line in f:
            name, version = line.rstrip('\n').split('\t')
            out[name] = version
    return out


def walk(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for f in sorted(filenames):
            path = os.path.join(dirpath, f)
            if not os.path.islink(path):    # a link repeats another page
                yield path


def japanese_catalogue(path):
    """A Japanese message catalogue (ja, ja_JP, ja.po, ja.mo)."""
    if not (path.endswith('.mo') or path.endswith('.po')):
        return False
    parts = path.split(os.sep)
    name = os.path.basename(path)
    return ('ja' in parts or 'ja_JP' in parts or 'ja_JP.UTF-8' in parts
            or name in ('ja.po', 'ja.mo') or name.endswith(('.ja.po', '.ja.mo')))


def sourcefiles(xdir):
    """(source, package, path, reader) for every file of every source."""
    out = []

    def add(source, pkg, path, reader):
        out.append((source, pkg, path, reader))

    for pkg in sorted(os.listdir(xdir)):
        root = os.path.join(xdir, pkg)
        if not os.path.isdir(root):
            continue
        for path in walk(root):
            rel = path[len(root):]
            if japanese_catalogue(path) and pkg in WORLD_PACKAGES:
                for part in range(PARTS):
                    add('world', pkg, '%s#%d' % (path, part), 'catalogue')
                continue
            if japanese_catalogue(path):
                add('story' if story(pkg, path) else 'interface', pkg, path, 'catalogue')
                continue
            if pkg == 'libreoffice-help-ja' and path.endswith('.html'):
                add('lohelp', pkg, path, 'html')
            elif pkg == 'gimp-help-ja' and path.endswith('.html'):
                tut = 'tutorial' in os.path.basename(path)
                add('tutorial' if tut else 'gimphelp', pkg, path, 'html')
            elif pkg == 'lilypond-doc-html-ja' and path.endswith('.html'):
                if 'big-page' in path:
                    continue        # the same text as the split pages
                add('tutorial' if '/learning/' in rel else 'refdocs', pkg, path, 'html')
            elif pkg == 'maint-guide-ja' and path.endswith('.html'):
                add('tutorial', pkg, path, 'html')
            elif pkg in ('kicad-doc-ja', 'debian-reference-ja', 'debian-policy-ja',
                         'developers-reference-ja', 'aptitude-doc-ja', 'debian-faq-ja',
                         'debian-edu-doc-ja') and path.endswith('.html'):
                add('refdocs', pkg, path, 'html')
            elif pkg == 'debian-handbook' and '/ja-JP/' in rel and path.endswith('.html'):
                add('refdocs', pkg, path, 'html')
            elif pkg in ('manpages-ja', 'manpages-ja-dev') and path.endswith('.gz') \
                    and '/man/' in rel:
                add('man', pkg, path, 'roff')
            elif pkg == 'vim-runtime' and path.endswith('tutor.ja.utf-8'):
                add('tutorial', pkg, path, 'text')
            elif '/help/ja/' in rel and path.endswith('.page'):
                add('tutorial', pkg, path, 'page')
            elif path.endswith('.xpi') and pkg in L10N_PACKAGES:
                add('interface', pkg, path, 'xpi')
    return out


def held(files):
    """The held-out paths: the first fifth (rounded up) of each source's
    files in the order of a hash of their names, so the split never
    depends on where the packages were unpacked."""
    by_source = {}
    for source, pkg, path, _ in files:
        key = pkg + ':' + path.split(pkg, 1)[-1]
        by_source.setdefault(source, []).append((hashlib.sha1(key.encode()).hexdigest(), path))
    out = set()
    for source, items in by_source.items():
        items.sort()
        n = -(-len(items) // HOLD_SHARE)
        out.update(p for _, p in items[:n])
    return out


# ---- reading text out of its markup ----

def decode(data):
    for enc in ('utf-8', 'euc_jp', 'cp932'):
        try:
            return data.decode(enc)
        except UnicodeDecodeError:
            pass
    return data.decode('utf-8', errors='replace')


# Tags that end a line of text, in HTML and in the desktop help's XML.
BLOCK = re.compile(r'<\s*/?\s*(p|div|br|li|ul|ol|h[1-6]|tr|td|th|pre|dt|dd|title|table|'
                   r'section|note|item|code|screen|listitem|para|desc|caption|'
                   r'blockquote|hr|option|figure)\b[^>]*>', re.I)
DROP = re.compile(r'<(script|style|head|info)\b.*?</\1\s*>', re.I | re.S)
COMMENT = re.compile(r'<!--.*?-->', re.S)
TAG = re.compile(r'<[^>]*>')


def strip_markup(text):
    text = COMMENT.sub(' ', text)
    text = DROP.sub(' ', text)
    text = BLOCK.sub('\n', text)
    text = TAG.sub('', text)
    return html.unescape(text)


ROFF_ESCAPE = re.compile(r'\\(f\[[^\]]*\]|f\(..|f.|s[-+]?\d+|\(..|\[[^\]]*\]|\*\(..|\*.|'
                         r'[-e&|^~0 ce%:]|.)')


def strip_roff(text):
    out = []
    for line in text.split('\n'):
        if line.startswith(('.\\"', "'\\\"", '\\"')):
            continue
        if line.startswith(('.', "'")):
            parts = line.split(None, 1)
            line = parts[1] if len(parts) > 1 else ''
            line = line.replace('"', ' ')
        line = ROFF_ESCAPE.sub(lambda m: '-' if m.group(1) == '-' else
                               ('\\' if m.group(1) == 'e' else ''), line)
        out.append(line)
    return '\n'.join(out)


def mo_strings(data):
    """The translations of a compiled message catalogue."""
    if len(data) < 28:
        return []
    magic = struct.unpack('<I', data[:4])[0]
    end = '<' if magic == 0x950412de else '>'
    _, _, n, _, toff = struct.unpack(end + '5I', data[:20])
    out = []
    for i in range(n):
        length, off = struct.unpack(end + '2I', data[toff + 8 * i:toff + 8 * i + 8])
        if i == 0 and length and b'Content-Type' in data[off:off + length]:
            continue    # the catalogue's header
        for s in data[off:off + length].split(b'\0'):
            out.append(decode(s))
    return out


PO_STR = re.compile(r'"((?:[^"\\]|\\.)*)"')


def po_strings(text):
    out, cur, inmsgstr = [], [], False
    for line in text.split('\n'):
        line = line.strip()
        if line.startswith('msgstr'):
            if cur:
                out.append(''.join(cur))
            cur, inmsgstr = PO_STR.findall(line), True
        elif line.startswith('"') and inmsgstr:
            cur.extend(PO_STR.findall(line))
        else:
            if inmsgstr and cur:
                out.append(''.join(cur))
            cur, inmsgstr = [], False
    if cur:
        out.append(''.join(cur))
    return [s.replace('\\n', '\n').replace('\\"', '"').replace('\\t', ' ')
            for s in out if 'Content-Type' not in s]


MOZ_VALUE = re.compile(r'^\s*[-\w.]+\s*[=:]\s*(.*)$')
DTD_VALUE = re.compile(r'<!ENTITY\s+\S+\s+"([^"]*)"')


def xpi_strings(path):
    out = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if not name.endswith(('.ftl', '.properties', '.dtd')):
                continue
            text = decode(z.read(name))
            if name.endswith('.dtd'):
                out.extend(DTD_VALUE.findall(text))
                continue
            for line in text.split('\n'):
                if line.lstrip().startswith('#'):
                    continue
                m = MOZ_VALUE.match(line)
                out.append(m.group(1) if m else line)
    return out


# Interface markup left in translated messages: accelerators, format
# directives, tags, the pipes and brackets of plural and context forms.
MSG_NOISE = re.compile(r'<[^>]*>|%[-#0-9.*]*[sdiuxXfgcpl]+|%\([a-z_]+\)[sd]|\{[^}]*\}|'
                       r'\(_\w\)|_(?=\w)|&(?=\w)|\\[nt]')


def lines(path, reader):
    """The lines of text of one file, markup taken away."""
    if reader == 'catalogue':
        path, _, part = path.partition('#')
        with open(path, 'rb') as f:
            data = f.read()
        strings = mo_strings(data) if path.endswith('.mo') else po_strings(decode(data))
        if part:
            strings = [t for i, t in enumerate(strings) if i // RUN % PARTS == int(part)]
        text = '\n'.join(MSG_NOISE.sub(' ', s) for s in strings)
    elif reader == 'xpi':
        text = '\n'.join(MSG_NOISE.sub(' ', s) for s in xpi_strings(path))
    else:
        opener = gzip.open if path.endswith('.gz') else open
        with opener(path, 'rb') as f:
            text = decode(f.read())
        if reader == 'roff':
            text = strip_roff(text)
        elif reader in ('html', 'page'):
            text = strip_markup(text)
    out = []
    for line in text.split('\n'):
        line = ' '.join(line.split())
        if line:
            out.append(line)
    return out


def japanese(c):
    """A character the counts and the measure look at: neither ASCII nor
    white space."""
    return ord(c) > 127 and not c.isspace()


SENTENCE_END = '。！？'


def sentences(line):
    """The sentences of a line: stretches ending in 。！？ or at the line's
    end; the measure takes those of six characters or more."""
    out, cur = [], []
    for c in line:
        cur.append(c)
        if c in SENTENCE_END:
            out.append(''.join(cur).strip())
            cur = []
    if cur:
        out.append(''.join(cur).strip())
    return [s for s in out if s]


def everyday(line):
    """Short, whole sentences of an interface or a story: a message a
    person reads as a sentence, rather than a label or a term."""
    n = sum(1 for c in line if japanese(c))
    return 6 <= n <= 60 and line.endswith(tuple(SENTENCE_END)) and \
        sum(1 for c in line if ord(c) < 128 and c.isalpha()) <= n // 4


def written(line):
    """A line of Japanese: it has kana or kanji. The lines that help pages
    and catalogues leave untranslated are not, though their dashes and
    curly quotes are not ASCII either."""
    return any('\u3041' <= c <= '\u30ff' or '\u4e00' <= c <= '\u9fff' for c in line)


def corpus(xdir, want_held):
    """(source, path, lines) for every counted (or every held) file, its
    Japanese lines only. The everyday source is made of the short
    sentences of the interface and story catalogues, so it is held where
    they are."""
    files = sourcefiles(xdir)
    hold = held(files)
    for source, pkg, path, reader in files:
        if (path in hold) != want_held:
            continue
        text = [line for line in lines(path, reader) if written(line)]
        yield source, path, text
        if source in EVERYDAY_FROM:
            yield 'everyday', path, [l for l in text if everyday(l)]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('fetch', 'stats'):
        sys.exit('usage: corpus.py fetch|stats DIR')
    top = sys.argv[2]
    if sys.argv[1] == 'fetch':
        fetch(top)
        return
    xdir = os.path.join(top, 'x')
    files = sourcefiles(xdir)
    hold = held(files)
    stat = {}
    for source, pkg, path, reader in files:
        s = stat.setdefault(source, [0, 0, 0, 0])
        n = sum(sum(1 for c in l if japanese(c)) for l in lines(path, reader))
        i = 2 if path in hold else 0
        s[i] += 1
        s[i + 1] += n
    for source, (nf, nc, hf, hc) in sorted(stat.items()):
        print('%-10s counted %5d files %9d chars, held %5d files %9d chars' % (source, nf, nc, hf, hc))


if __name__ == '__main__':
    main()
