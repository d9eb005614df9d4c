"""The program's vCard export as the programs users pair an address book with take it: khard
lists every card with its name and numbers, and a Radicale CardDAV server on this machine
accepts each card put on its own and gives it back. Exporting, importing the export and
exporting again gives the same UIDs and adds no record.

Usage: vcard_consumers_test.py KANADEX DATA_FOLDER
"""
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def run(program, env, *arguments):
    done = subprocess.run([program, *arguments], env=env, capture_output=True, text=True)
    assert done.returncode == 0, (arguments, done.stderr)
    return done.stdout


def cards_of(path):
    """Each card of a vCard file, as its own text with CR LF."""
    text = open(path, encoding="utf-8", newline="").read()
    return ["BEGIN:VCARD" + part for part in text.split("BEGIN:VCARD")[1:]]


def value(card, name):
    """A property's unfolded value, or None."""
    unfolded = card.replace("\r\n ", "")
    for line in unfolded.split("\r\n"):
        if line.split(":", 1)[0].split(";")[0] == name:
            return line.split(":", 1)[1]
    return None


def records(data_file):
    with open(data_file, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")[:-1]
    return [l.split(",") for l in lines if l.split(",")[0] != "0"]


def check_khard(cards, folder, data_file):
    book = os.path.join(folder, "khard")
    os.mkdir(book)
    for number, card in enumerate(cards):
        with open(os.path.join(book, f"{number}.vcf"), "w", encoding="utf-8", newline="") as f:
            f.write(card)
    config = os.path.join(folder, "khard.conf")
    with open(config, "w") as f:
        f.write(f"[addressbooks]\n[[book]]\npath = {book}\n"
                "[general]\neditor = true\nmerge_editor = true\n"
                "[contact table]\ndisplay = formatted_name\n")
    listed = subprocess.run(["khard", "-c", config, "list", "-p"], capture_output=True,
                            text=True)
    assert listed.returncode == 0, listed.stderr
    assert "will not be available" not in listed.stderr, listed.stderr
    names = sorted(line.split("\t")[1] for line in listed.stdout.splitlines())
    assert names == sorted(r[1] for r in records(data_file)), (names, listed.stderr)
    phones = subprocess.run(["khard", "-c", config, "phone", "-p"], capture_output=True,
                            text=True).stdout
    for card in cards:
        for line in card.replace("\r\n ", "").split("\r\n"):
            if line.startswith("TEL"):
                assert line.split(":", 1)[1] + "\t" + value(card, "FN") in phones, line


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check_radicale(cards, folder):
    port = free_port()
    storage = os.path.join(folder, "radicale")
    server = subprocess.Popen(
        ["/usr/bin/radicale", "--server-hosts", f"127.0.0.1:{port}",
         "--storage-filesystem-folder", storage, "--auth-type", "none", "--rights-type",
         "authenticated", "--logging-level", "error"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def request(method, path, body=None, headers=None):
            # The server takes a moment to listen; until then a connection is refused.
            for _ in range(200):
                try:
                    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                    connection.request(method, path, body=body, headers=headers or {})
                    response = connection.getresponse()
                    return response.status, response.read()
                except ConnectionRefusedError:
                    assert server.poll() is None, server.stderr.read()
                    time.sleep(0.05)
            raise AssertionError("Radicale did not answer")

        mkcol = ('<?xml version="1.0"?><mkcol xmlns="DAV:" '
                 'xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop><resourcetype>'
                 '<collection/><C:addressbook/></resourcetype></prop></set></mkcol>')
        # The address book's owner first, then the address book.
        status, body = request("MKCOL", "/user/")
        assert status == 201, (status, body)
        status, body = request("MKCOL", "/user/book/", mkcol.encode(),
                               {"Content-Type": "application/xml"})
        assert status == 201, (status, body)
        for number, card in enumerate(cards):
            status, body = request("PUT", f"/user/book/{number}.vcf", card.encode("utf-8"),
                                   {"Content-Type": "text/vcard; charset=utf-8"})
            assert status == 201, (status, body, card)
            status, back = request("GET", f"/user/book/{number}.vcf")
            assert status == 200, status
            back = back.decode("utf-8")
            for name in ("UID", "FN", "TEL", "EMAIL"):
                assert value(back, name) == value(card, name), (name, back, card)
    finally:
        server.terminate()
        server.wait()


def check_round_trip(program, env, data_file, folder):
    first = os.path.join(folder, "first.vcf")
    again = os.path.join(folder, "again.vcf")
    run(program, env, "--export-vcard", first, "--data-file", data_file)
    before = open(data_file, "rb").read()
    said = run(program, env, "--import-vcard", first, "--data-file", data_file)
    assert said.startswith("vCard 読み込み: 0 件を追加、0 件を更新、"), said
    assert open(data_file, "rb").read() == before
    run(program, env, "--export-vcard", again, "--data-file", data_file)
    uids = [value(c, "UID") for c in cards_of(first)]
    assert uids == [value(c, "UID") for c in cards_of(again)]
    assert len(set(uids)) == len(uids), "a UID twice"


def main():
    program, data = sys.argv[1], sys.argv[2]
    for sample in ("tel.csv", "train.csv"):
        with tempfile.TemporaryDirectory(prefix="kanadex-consumers-") as folder:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env["HOME"] = folder
            env["XDG_STATE_HOME"] = os.path.join(folder, "state")
            data_file = os.path.join(folder, sample)
            shutil.copy(os.path.join(data, sample), data_file)
            out = os.path.join(folder, "out.vcf")
            run(program, env, "--export-vcard", out, "--data-file", data_file)
            cards = cards_of(out)
            assert len(cards) == len(records(data_file))
            check_khard(cards, folder, data_file)
            check_radicale(cards, folder)
            check_round_trip(program, env, data_file, folder)
            print(f"{sample}: khard, Radicale and the round trip: passed")


if __name__ == "__main__":
    main()
