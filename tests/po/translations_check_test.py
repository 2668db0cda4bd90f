#!/usr/bin/python3
"""The catalogues are up to date and whole, and the check finds the faults it
is there for: a stale quilvern.pot, a missing, fuzzy or broken translation,
a --help line too wide, a button caption without its one mnemonic or
sharing it with a caption beside it."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "translations.py")


def run_check(folder=None):
    command = ["/usr/bin/python3", TOOL, "check"] + ([folder] if folder else [])
    return subprocess.run(command, capture_output=True, text=True)


class Catalogues(unittest.TestCase):
    def test_the_project_catalogues_pass(self):
        result = run_check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_each_fault_is_found(self):
        # (file, what to change, into what, what the check says)
        faults = [
            ("de.po", re.compile(r'\n#: window/wizard_window.cpp\nmsgid "&Cancel"\nmsgstr "&Abbrechen"\n'), "\n",
             "de.po lacks '&Cancel'"),
            ("de.po", "auf die neueste Version", "auf die neueste Version <br>", "has ['<br>', '<dynamic>']"),
            ("fr.po", 'msgstr "Téléchargement du fichier\u00a0: %1"', 'msgstr "Téléchargement du fichier"',
             "has [], the message ['%1']"),
            ("ru.po", 'msgid "Comparing versions"\nmsgstr', '#, fuzzy\nmsgid "Comparing versions"\nmsgstr',
             "fuzzy translation of 'Comparing versions'"),
            ("ja.po", 'msgstr "  --help       このテキストを表示\\n"',
             'msgstr "  --help       このテキストを表示します。このテキストを表示します。このテキストを表示します。\\n"',
             "columns wide"),
            # A caption without a mnemonic, one with two, two beside each
            # other with the same letter.
            ("de.po", 'msgstr "&Weiter >"', 'msgstr "Weiter >"', "'Weiter >' (for '&Next >') has 0 mnemonics"),
            ("ru.po", 'msgstr "&Отмена"', 'msgstr "&От&мена"', "'&От&мена' (for '&Cancel') has 2 mnemonics"),
            ("it.po", 'msgstr "A&vanti >"', 'msgstr "&Avanti >"',
             "'&Avanti >' and '&Annulla' stand together and share the mnemonic 'a'"),
            ("ja.po", 'msgstr "完了(&F)"', 'msgstr "完了(&W)"', "share the mnemonic 'w'"),
            ("quilvern.pot", 'msgid "Comparing versions"', 'msgid "Comparing the versions"', "out of date"),
            # A plural form that divides by zero ends the wizard with SIGFPE when it shows a size.
            ("de.po", "plural=(n != 1);", "plural=(n%0 != 1);", "division by zero"),
            ("pl.po", "plural=(n==1 ? 0 :", "plural=(n/(n-7)==1 ? 0 :", "division by zero"),
        ]
        for name, old, new, said in faults:
            with self.subTest(name=name, said=said), tempfile.TemporaryDirectory() as scratch:
                folder = os.path.join(scratch, "po")
                shutil.copytree(os.path.join(ROOT, "po"), folder)
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as text:
                    content = text.read()
                changed = old.sub(new, content, count=1) if hasattr(old, "sub") else content.replace(old, new, 1)
                self.assertNotEqual(changed, content, "the fixture no longer matches " + name)
                with open(path, "w", encoding="utf-8") as text:
                    text.write(changed)
                result = run_check(folder)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(said, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=1)
