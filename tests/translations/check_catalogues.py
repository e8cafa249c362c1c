#!/usr/bin/env python3
"""The catalogues are complete for the sources as they stand.

Runs lupdate over the sources into temporary copies of the catalogues, then lists every
text that is missing or unfinished, whose translation drops or adds a %1..%9 or %n, or
whose plural forms are missing, with file:line, so a merge's new texts are quick to find.
Also lists tr() calls whose context lupdate cannot know (a class without Q_OBJECT): their
texts would never be found at run time.

usage: check_catalogues.py LUPDATE SOURCE_DIR TS_FILE...
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r'%(?:L?[1-9]|n)')
# Forms per language of the catalogues we keep (Qt's numerus rules).
PLURAL_FORMS = {'zh_CN': 1, 'en': 2, 'en_US': 2, 'en_GB': 2}


def run_lupdate(lupdate, src, ts, plural_only):
    cmd = [lupdate, '-locations', 'absolute', src, '-ts', ts]
    if plural_only:
        cmd.insert(1, '-pluralonly')
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit('lupdate failed:\n' + done.stdout + done.stderr)
    return done.stdout + done.stderr


def helper_contexts(path):
    """Contexts a file's own tr() helper or Q_DECLARE_TR_FUNCTIONS translate in."""
    try:
        text = open(path, encoding='utf-8').read()
    except OSError:
        return set()
    return set(re.findall(r'translate\("([\w:]+)", text\)', text)) | set(
        re.findall(r'Q_DECLARE_TR_FUNCTIONS\(([\w:]+)\)', text))


def unknown_contexts(output, root):
    problems = []
    for line in output.splitlines():
        m = re.match(r"(.+?):(\d+): Class '([\w:]+)' lacks Q_OBJECT macro", line)
        if m and m.group(3) not in helper_contexts(m.group(1)):
            problems.append('%s:%s: tr() in %s, which has no translation context of its own '
                            '(add Q_DECLARE_TR_FUNCTIONS or use QCoreApplication::translate)'
                            % (os.path.relpath(m.group(1), root), m.group(2), m.group(3)))
    return problems


def where(message, ts, root):
    places = []
    for loc in message.findall('location'):
        name = os.path.relpath(os.path.normpath(os.path.join(os.path.dirname(ts), loc.get('filename'))), root)
        places.append('%s:%s' % (name, loc.get('line')))
    return ', '.join(places) or '(no location)'


def check_message(message, forms, plural_only):
    source = message.findtext('source') or ''
    translation = message.find('translation')
    kind = translation.get('type') if translation is not None else 'missing'
    if kind in ('vanished', 'obsolete'):
        return None
    numerus = message.get('numerus') == 'yes'
    if plural_only and not numerus:
        return None
    if kind == 'unfinished' or translation is None:
        return 'unfinished'
    texts = [f.text or '' for f in translation.findall('numerusform')] if numerus else [translation.text or '']
    if numerus and '%n' not in source:
        return 'a plural text without %n'
    if numerus and (len(texts) != forms or not all(texts)):
        return 'needs %d plural form(s), has %d' % (forms, sum(1 for t in texts if t))
    if not any(texts):
        return 'empty translation'
    wanted = sorted(PLACEHOLDER.findall(source))
    for text in texts:
        if sorted(PLACEHOLDER.findall(text)) != wanted:
            return 'placeholders %s in the source, %s in the translation' % (
                ' '.join(wanted) or 'none', ' '.join(sorted(PLACEHOLDER.findall(text))) or 'none')
    return None


def check_catalogue(lupdate, src, ts):
    language = ET.parse(ts).getroot().get('language')
    plural_only = language.startswith('en')
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(ts))
        shutil.copyfile(ts, copy)
        problems = unknown_contexts(run_lupdate(lupdate, src, copy, plural_only), os.path.dirname(os.path.abspath(src)))
        root = ET.parse(copy).getroot()
    for context in root.findall('context'):
        for message in context.findall('message'):
            fault = check_message(message, PLURAL_FORMS.get(language, 2), plural_only)
            if fault:
                problems.append('%s: "%s" [%s]: %s' % (where(message, copy, os.path.dirname(os.path.abspath(src))), message.findtext('source'),
                                                      context.findtext('name'), fault))
    return problems


def main():
    lupdate, src, catalogues = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = False
    for ts in catalogues:
        problems = check_catalogue(lupdate, src, ts)
        if problems:
            failed = True
            print('%s: %d text(s) to translate or fix (refresh with bash scripts/update-translations):'
                  % (os.path.basename(ts), len(problems)))
            print('\n'.join('  ' + p for p in sorted(set(problems))))
        else:
            print('%s: complete' % os.path.basename(ts))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
