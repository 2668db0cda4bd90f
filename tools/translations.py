#!/usr/bin/python3
"""The message catalogues: po/quilvern.pot from the sources, the .po files.

    tools/translations.py update   regenerate po/quilvern.pot and merge it
                                   into every po/<language>.po
    tools/translations.py check [FOLDER]
                                   fail when quilvern.pot is out of date with
                                   the sources, or a .po file lacks a
                                   translation, is fuzzy, changes the place
                                   holders (%1, <dynamic>) or the tags of its
                                   message, or makes a line of --help wider
                                   than 79 columns (or the English line), or
                                   a button caption has not exactly one
                                   mnemonic ("&") or shares its letter with
                                   a caption beside it; FOLDER instead of
                                   po/ (for the tests)
    tools/translations.py pot FILE write what quilvern.pot should hold to FILE

The texts are found by their markers: Translate, TranslatePlural and
MessageId (text/translation.h).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layers import OUTSIDE, read_layers  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
POT = os.path.join(PO, "quilvern.pot")
# The folders of the product's code (not tests, tools or fuzz targets): the
# layers, which tools/layers.py holds to the sources.
with open(os.path.join(ROOT, "cmake", "layers.txt"), encoding="utf-8") as layer_list:
    CODE = list(read_layers(layer_list.read())[0])


def sources():
    found = []
    for folder in CODE:
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith((".cpp", ".h")):
                found.append(folder + "/" + name)
    return found


def unlisted():
    """Folders of sources that are no layer: their texts would never reach the catalogue."""
    folders = [name for name in sorted(os.listdir(ROOT))
               if name not in CODE and name not in OUTSIDE and os.path.isdir(os.path.join(ROOT, name))]
    return [name for name in folders
            if any(entry.endswith((".cpp", ".h")) for entry in os.listdir(os.path.join(ROOT, name)))]


def languages(folder=PO):
    with open(os.path.join(folder, "LINGUAS"), encoding="utf-8") as linguas:
        return [word for line in linguas if not line.startswith("#") for word in line.split()]


def write_pot(output):
    # File names without line numbers: moving code does not change the file.
    # Only the project's markers (a bare --keyword drops gettext's own, so
    # that the catalogue's header lookup is no message); --qt: %1 .. %9 are
    # place holders that msgfmt --check compares.
    subprocess.run(["xgettext", "--language=C++", "--qt", "--from-code=UTF-8", "--add-comments=Translators:",
                    "--keyword", "--keyword=Translate", "--keyword=MessageId", "--keyword=TranslatePlural:1,2",
                    "--add-location=file", "--package-name=quilvern", "--msgid-bugs-address=quilvern@users.noreply.github.com",
                    "--output=" + output] + sources(), cwd=ROOT, check=True)


def without_date(path):
    with open(path, encoding="utf-8") as text:
        return [line for line in text if not line.startswith('"POT-Creation-Date:')]


def unquote(lines):
    text = "".join(lines)
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def entries(path):
    """The messages of a .po file: (msgid, [translations], fuzzy)."""
    found = []
    current = None
    field = None
    with open(path, encoding="utf-8") as text:
        for raw in text:
            line = raw.strip()
            if not line:
                if current:
                    found.append(current)
                current = None
                continue
            if line.startswith("#~"):
                continue  # obsolete, no longer in the sources
            if current is None:
                current = {"msgid": [], "strings": {}, "fuzzy": False}
            if line.startswith("#,") and "fuzzy" in line:
                current["fuzzy"] = True
            elif line.startswith("#"):
                continue
            elif line.startswith("msgid_plural "):
                field = "plural"
                current["plural"] = [line[len("msgid_plural "):][1:-1]]
            elif line.startswith("msgid "):
                field = "msgid"
                current["msgid"] = [line[len("msgid "):][1:-1]]
            elif line.startswith("msgstr"):
                key = line.split(" ", 1)[0]
                field = key
                current["strings"][key] = [line[len(key) + 1:][1:-1]]
            elif line.startswith('"'):
                target = current["strings"][field] if field.startswith("msgstr") else current[field]
                target.append(line[1:-1])
    if current:
        found.append(current)
    result = []
    for entry in found:
        msgid = unquote(entry["msgid"])
        if msgid == "":
            continue  # the header
        result.append((msgid, unquote(entry.get("plural", [])),
                       [unquote(lines) for _, lines in sorted(entry["strings"].items())], entry["fuzzy"]))
    return result


# What a translation must keep: numbered place holders and the label's tags.
KEPT = re.compile(r"%[1-9]|<[^<>]*>")


def kept(text):
    return sorted(match.lower() for match in KEPT.findall(text))


# The captions of buttons and boxes, by the pages where they stand side by
# side: in each group every caption has one mnemonic, and no two share a
# letter.
BUTTONS_TOGETHER = [
    ("&Next >", "&Cancel", "Do not &remind me of this version"),
    ("Fi&nish", "&Web site"),
    ("Fi&nish", "&Cancel"),
]


def mnemonics(caption):
    """The letters marked with "&" ("&&" is an ampersand shown as it is)."""
    return [letter.lower() for letter in re.findall(r"&(?:&|(.))", caption) if letter]


def caption_problems(name, captions):
    """captions: msgid -> the caption shown (the msgid itself, or its translation)."""
    problems = []
    for msgid, caption in captions.items():
        if len(mnemonics(caption)) != 1:
            problems.append(f"{name}: the caption {caption!r} (for {msgid!r}) has {len(mnemonics(caption))} "
                            "mnemonics, not one")
    for group in BUTTONS_TOGETHER:
        letters = {}
        for msgid in group:
            for letter in mnemonics(captions.get(msgid, ""))[:1]:
                letters.setdefault(letter, []).append(captions[msgid])
        for letter, shared in letters.items():
            if len(shared) > 1:
                problems.append(f"{name}: the captions {' and '.join(map(repr, shared))} stand together and share "
                                f"the mnemonic {letter!r}")
    return problems


def columns(line):
    """Terminal columns: wide (East Asian) characters take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 0 if unicodedata.combining(c) else 1
               for c in line)


def check(folder=PO):
    problems = [f"{name}/ holds sources but is not in cmake/layers.txt, so its texts are not in the catalogue"
                for name in unlisted()]
    pot = os.path.join(folder, "quilvern.pot")
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "quilvern.pot")
        write_pot(fresh)
        if without_date(fresh) != without_date(pot):
            diff = subprocess.run(["diff", "-u", pot, fresh], capture_output=True, text=True).stdout
            problems.append("quilvern.pot is out of date with the sources (tools/translations.py update):\n" + diff)
    ids = [msgid for msgid, _, _, _ in entries(pot)]
    for msgid in sorted({msgid for group in BUTTONS_TOGETHER for msgid in group}):
        if msgid not in ids:
            problems.append(f"the button caption {msgid!r} is no message of quilvern.pot (BUTTONS_TOGETHER)")
    problems += caption_problems("quilvern.pot", {msgid: msgid for group in BUTTONS_TOGETHER for msgid in group})
    for language in languages(folder):
        path = os.path.join(folder, language + ".po")
        result = subprocess.run(["msgfmt", "--check", "--output-file=/dev/null", path], capture_output=True,
                                text=True)
        if result.returncode != 0:
            problems.append(f"{language}.po: msgfmt --check fails:\n{result.stderr}")
        translated = {}
        for msgid, plural, strings, fuzzy in entries(path):
            translated[msgid] = strings
            if fuzzy:
                problems.append(f"{language}.po: fuzzy translation of {msgid!r}")
            for string in strings:
                if not string:
                    problems.append(f"{language}.po: no translation of {msgid!r}")
                elif msgid == "default:LTR":
                    if string not in ("default:LTR", "default:RTL"):
                        problems.append(f"{language}.po: {msgid!r} must be default:LTR or default:RTL")
                elif kept(string) != kept(msgid):
                    problems.append(f"{language}.po: the translation of {msgid!r} has {kept(string)}, "
                                    f"the message {kept(msgid)}")
                # Texts for the terminal end in a line break.
                if msgid.endswith("\n") and string:
                    widest = max(79, max(columns(line) for line in msgid.split("\n")))
                    for line in string.split("\n"):
                        if columns(line) > widest:
                            problems.append(f"{language}.po: a line of the translation of {msgid!r} is "
                                            f"{columns(line)} columns wide: {line!r}")
        problems += caption_problems(
            f"{language}.po", {msgid: translated[msgid][0] for group in BUTTONS_TOGETHER for msgid in group
                               if translated.get(msgid, [""])[0]})
        for msgid in ids:
            if msgid not in translated:
                problems.append(f"{language}.po lacks {msgid!r} (tools/translations.py update, then translate)")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def update():
    # Unchanged texts leave every file as it is (not even a new date).
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "quilvern.pot")
        write_pot(fresh)
        if without_date(fresh) == without_date(POT):
            print("po/quilvern.pot is up to date with the sources")
            return 0
        shutil.copyfile(fresh, POT)
    for language in languages():
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--previous", "--add-location=file",
                        os.path.join(PO, language + ".po"), POT], check=True)
    return 0


def main(arguments):
    if arguments[:1] == ["update"]:
        return update()
    if arguments[:1] == ["check"] and len(arguments) <= 2:
        return check(os.path.abspath(arguments[1]) if len(arguments) == 2 else PO)
    if len(arguments) == 2 and arguments[0] == "pot":
        write_pot(os.path.abspath(arguments[1]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
