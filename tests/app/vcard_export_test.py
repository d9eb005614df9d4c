"""The program's vCard export, read by an independent parser (python3-vobject).

Runs `kanadex --export-vcard` on the sample data files without a display, then checks that every
record comes out as one vCard 3.0 with the fields a phone or an address book program reads.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import vobject

KINDS = {"電話": "VOICE", "FAX": "FAX", "メール": "EMAIL", "携帯": "CELL"}


def records(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")[:-1]
    header = [l.split(",") for l in lines if l.split(",")[0] == "0"]
    rows = [l.split(",") for l in lines if l.split(",")[0] != "0"]
    return header, rows


def check(program, data_file, folder):
    out = os.path.join(folder, "out.vcf")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.pop("QT_QPA_PLATFORM", None)
    done = subprocess.run([program, "--export-vcard", out, "--data-file", data_file],
                          env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    header, rows = records(data_file)
    assert done.stdout == f"vCard 書き出し: {len(rows)} 件を {out} に書き出しました。\n", done.stdout

    raw = open(out, "rb").read()
    assert raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "CR LF only"
    assert all(len(l) <= 75 for l in raw.split(b"\r\n")), "folded at 75 octets"

    cards = list(vobject.readComponents(raw.decode("utf-8")))
    assert len(cards) == len(rows), (len(cards), len(rows))
    captions = header[0][2:6]
    for card, row in zip(cards, rows):
        key, name, details, memo = row[0], row[1], row[2:6], row[6]
        assert card.version.value == "3.0"
        assert card.fn.value == name, (card.fn.value, name)
        family, _, given = name.partition(" ")
        assert (card.n.value.family, card.n.value.given) == (family, given), card.n.value
        tels = [(t.value, t.params.get("TYPE", [""])[0]) for t in card.contents.get("tel", [])]
        emails = [e.value for e in card.contents.get("email", [])]
        notes = []
        for caption, value in zip(captions, details):
            kind = KINDS.get(caption)
            if not value:
                continue
            if kind == "EMAIL":
                assert value in emails, (value, emails)
            elif kind:
                assert (value, kind) in tels, (value, kind, tels)
            else:
                notes.append(f"{caption}: {value}")
        if memo:
            notes += memo.split("<BR>")
        note = card.note.value if "note" in card.contents else None
        assert note == ("\n".join(notes) if notes else None), (note, notes)
        assert card.contents["x-kanadex-key"][0].value == key
        number = int(key) if key.isdigit() else 0
        tab = header[number][1] if 0 < number < len(header) else ""
        if tab:
            assert card.categories.value == [tab], card.categories.value
        else:
            assert "categories" not in card.contents


def main():
    program, samples = sys.argv[1], sys.argv[2]
    for sample in ("tel.csv", "train.csv"):
        with tempfile.TemporaryDirectory() as folder:
            data_file = os.path.join(folder, sample)
            shutil.copy(os.path.join(samples, sample), data_file)
            check(program, data_file, folder)
    print("exports read back")


main()
