"""The page's server at the HTTP level, run as `tessalink ui` against the
emulator: what it refuses (no or wrong token, a foreign Host or Origin, names
the handheld could not take, a zip with a path, a snapshot name that is none,
a damaged snapshot, a second job) and that its temporary files are gone after
a cancel."""

import hashlib
import http.client
import io
import json
import os
import pathlib
import shutil
import signal
import subprocess
import threading
import time
import urllib.parse
import warnings
import zipfile

import pytest

CLI = os.environ["TESSALINK_CLI"]
HANDHELD = os.environ["TESSALINK_HANDHELD"]
BIG = 40000  # seconds on the paced line: long enough to be caught running


def wait_for(what, condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Server:
    """`tessalink ui` on a free port, and the emulator it talks to."""

    def __init__(self, work):
        self.work = work
        self.files = work / "handheld"
        self.files.mkdir()
        (self.files / "A.TXT").write_bytes(b"first\r\n")
        (self.files / "BIG.BIN").write_bytes(os.urandom(BIG))
        self.temp = work / "tmp"
        self.temp.mkdir()
        env_file = work / "emulator.env"
        self.emulator_log = open(work / "emulator.log", "w+")
        self.emulator = subprocess.Popen(
            [HANDHELD, "--mode", "2", "--dir", str(self.files), "--print-env-file", str(env_file),
             "--pace", "9600", "-v"], stdout=self.emulator_log, stderr=subprocess.STDOUT)
        wait_for("the emulator", lambda: env_file.exists() and env_file.read_text().strip())
        device = env_file.read_text().strip().split("=", 1)[1]
        self.device = device
        # The device's own folder under the default backup directory, as a
        # watch of that device fills it: the pseudo-terminal has no stable link.
        self.backup_base = work / "data" / "tessalink" / "backups"
        self.backups = self.backup_base / device.lstrip("/").replace("/", "_")
        environment = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"), XDG_DATA_HOME=str(work / "data"),
                           TMPDIR=str(self.temp))
        environment.pop("TESSALINK_BACKUP_DIR", None)
        self.ui = subprocess.Popen([CLI, "ui", "--listen", "127.0.0.1:0", "--no-browser", "--mode", "2",
                                    "--device", device], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=environment, text=True)
        self.url = self.ui.stdout.readline().strip()
        parsed = urllib.parse.urlsplit(self.url)
        self.host = parsed.netloc
        self.port = parsed.port
        assert parsed.query == ""
        self.token = urllib.parse.parse_qs(parsed.fragment)["token"][0]

    def stop(self):
        if self.ui.poll() is None:
            self.ui.send_signal(signal.SIGINT)
        try:
            assert self.ui.wait(20) == 0
            assert self.temporary_files() == []
        finally:
            self.ui.kill()
            self.emulator.kill()
            self.emulator.wait()
            self.emulator_log.close()

    def request(self, method, path, body=None, headers=None, token=True, host=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        connection.putheader("Host", host if host is not None else self.host)
        all_headers = dict(headers or {})
        if token:
            all_headers.setdefault("Authorization", "Bearer " + self.token)
        if body is not None:
            all_headers.setdefault("Content-Length", str(len(body)))
        for name, value in all_headers.items():
            connection.putheader(name, value)
        connection.endheaders(body)
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response, data

    def json(self, method, path, **kwargs):
        response, data = self.request(method, path, **kwargs)
        return response.status, json.loads(data) if data else None

    def handheld_contacts(self):
        """How often the PC opened or closed the line so far."""
        self.emulator_log.flush()
        text = (self.work / "emulator.log").read_text()
        return text.count("the PC opened") + text.count("the PC closed")

    def temporary_files(self):
        return sorted(str(p.relative_to(self.temp)) for p in self.temp.rglob("*"))

    def settle(self):
        """The emulator sees the line closed after a cancel."""
        wait_for("the line closed", lambda: "closed the line" in (self.work / "emulator.log").read_text())
        time.sleep(0.3)


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    running = Server(tmp_path_factory.mktemp("ui"))
    yield running
    running.stop()


SNAPSHOT = "2026-01-02T030405Z"


def test_nothing_answers_without_the_bearer_token(server):
    for method, path in [("GET", "/api/status"), ("GET", "/api/files"), ("GET", "/api/events"),
                         ("GET", "/api/backup.zip"), ("GET", "/api/ports"), ("GET", "/api/backups"),
                         ("POST", "/api/backups"),
                         ("GET", "/api/backups/" + SNAPSHOT), ("GET", "/api/backups/%s/plan" % SNAPSHOT),
                         ("GET", "/api/backups/%s.zip" % SNAPSHOT), ("POST", "/api/backups/%s/restore" % SNAPSHOT)]:
        response, data = server.request(method, path, token=False)
        assert response.status == 401, path
        assert "token" in json.loads(data)["error"]
    # Only the header counts: the token in a cookie or in the query opens nothing.
    for headers, path in [({"Cookie": "tessalink-token-%d=%s" % (server.port, server.token)}, "/api/status"),
                          ({}, "/api/status?token=" + server.token)]:
        response, _ = server.request("GET", path, token=False, headers=headers)
        assert response.status == 401, (headers, path)
    assert server.handheld_contacts() == 0


def test_a_token_wrong_anywhere_is_refused(server):
    def changed(digit):
        return "0" if digit != "0" else "1"
    token = server.token
    wrong = {
        "wrong after its first half": token[:32] + "".join(changed(d) for d in token[32:]),
        "its last digit wrong": token[:-1] + changed(token[-1]),
        "its first digit wrong": changed(token[0]) + token[1:],
        "its first half only": token[:32],
        "one digit more": token + "0",
        "all zeros": "0" * 64,
    }
    for what, given in wrong.items():
        response, _ = server.request("GET", "/api/status", headers={"Authorization": "Bearer " + given})
        assert response.status == 403, what
    assert server.handheld_contacts() == 0


def test_the_page_is_served_without_the_token_and_nothing_sets_a_cookie(server):
    response, data = server.request("GET", "/", token=False)
    assert response.status == 200
    assert b"app.js" in data
    csp = response.getheader("Content-Security-Policy")
    assert "script-src 'self'" in csp and "unsafe" not in csp and "default-src 'none'" in csp
    for path in ["/", "/app.js", "/app.css"]:
        response, data = server.request("GET", path, token=False)
        assert response.status == 200, path
        assert server.token.encode() not in data, path
    for method, path, token in [("GET", "/", False), ("GET", "/?token=" + server.token, False),
                                ("GET", "/api/status", True), ("GET", "/api/settings", True),
                                ("GET", "/api/status", False)]:
        response, data = server.request(method, path, token=token)
        assert response.getheader("Set-Cookie") is None, path
        assert server.token.encode() not in data, path
    # A change of the page's assets is no way in either.
    response, _ = server.request("POST", "/", token=False, body=b"")
    assert response.status == 401


def test_a_foreign_host_is_refused_with_the_token(server):
    for host in ["evil.example:%d" % server.port, "localhost.evil.example:%d" % server.port,
                 "127.0.0.1:1", ""]:
        response, _ = server.request("GET", "/api/files", host=host)
        assert response.status == 403, host
    status, _ = server.json("GET", "/api/status", host="localhost:%d" % server.port)
    assert status == 200
    assert server.handheld_contacts() == 0


def test_a_change_from_another_site_is_refused_and_no_cors(server):
    for method, path in [("POST", "/api/release"), ("DELETE", "/api/files/A.TXT"), ("POST", "/api/cancel"),
                         ("PUT", "/api/settings"), ("OPTIONS", "/api/files")]:
        response, _ = server.request(method, path, body=b"{}" if method == "PUT" else None,
                                     headers={"Origin": "http://evil.example"})
        assert response.status == 403, (method, path)
        assert response.getheader("Access-Control-Allow-Origin") is None
    assert server.handheld_contacts() == 0
    assert (server.files / "A.TXT").exists()
    status, _ = server.json("POST", "/api/cancel", headers={"Origin": "http://" + server.host})
    assert status == 200


@pytest.mark.parametrize("method", ["GET", "PUT", "DELETE"])
def test_names_the_handheld_could_not_take_are_refused_before_the_port_opens(server, method):
    before = server.handheld_contacts()
    for name in ["", "..", ".", "..%2Fevil.txt", "a%2Fb", "a%5Cb", "a%7C9", "a%00b", "a%0Ab", "A" * 300,
                 "%F0%9F%98%80"]:
        response, data = server.request(method, "/api/files/" + name, body=b"x" if method == "PUT" else None)
        assert response.status == 400, (method, name, data)
        assert json.loads(data)["code"] is None
        assert "job" not in json.loads(data), "refused before any job began"
    assert server.handheld_contacts() == before
    assert sorted(p.name for p in server.files.iterdir()) == ["A.TXT", "BIG.BIN"]


def zip_of(entries):
    data = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the duplicate name is meant
        with zipfile.ZipFile(data, "w") as archive:
            for name, content in entries:
                archive.writestr(name, content)
    return data.getvalue()


def test_a_zip_with_a_path_is_refused_and_nothing_sent(server):
    before = server.handheld_contacts()
    for entries in [[("GOOD.TXT", b"x"), ("../evil.txt", b"x")], [("GOOD.TXT", b"x"), ("sub/inner.txt", b"x")],
                    [("GOOD.TXT", b"x"), ("/abs.txt", b"x")], [("GOOD.TXT", b"x"), ("GOOD.TXT", b"y")],
                    [("GOOD.TXT", b"x"), ("a|b", b"x")]]:
        status, body = server.json("POST", "/api/restore", body=zip_of(entries),
                                   headers={"Content-Type": "application/zip"})
        assert status == 400, entries
        assert body["error"]
    status, _ = server.json("POST", "/api/restore", body=b"PK\x03\x04 no zip",
                            headers={"Content-Type": "application/zip"})
    assert status == 400
    assert server.handheld_contacts() == before
    assert sorted(p.name for p in server.files.iterdir()) == ["A.TXT", "BIG.BIN"]
    assert not (server.work / "evil.txt").exists()
    assert server.temporary_files() == [next(iter(server.temporary_files()))]  # the server's own folder


def snapshot_with(server, name, files, damage=None):
    """A snapshot of the backup directory, written here as the manifest's
    format has it; damage: a file whose bytes then change after the manifest
    was written."""
    directory = server.backups / name
    shutil.rmtree(directory, ignore_errors=True)
    directory.mkdir(parents=True)
    entries = []
    for file, content in files.items():
        (directory / os.fsdecode(file)).write_bytes(content)
        entry = {"name": os.fsdecode(file), "size": len(content), "sha256": hashlib.sha256(content).hexdigest()}
        if isinstance(file, bytes):  # a handheld's Shift-JIS name, no UTF-8
            entry.update(name="?", name_hex=file.hex())
        entries.append(entry)
    manifest = {"format": "tessalink-snapshot 1", "name": name, "made": "2026-01-02T03:04:05Z",
                "listed": len(files), "marked": False, "mark": "", "files": entries}
    (directory / ".tessalink-manifest.json").write_text(json.dumps(manifest))
    if damage:
        content = bytearray(files[damage])
        content[0] ^= 0x01
        (directory / damage).write_bytes(bytes(content))


def test_a_snapshot_name_that_is_none_is_refused_before_anything_is_read(server):
    snapshot_with(server, SNAPSHOT, {"A.TXT": b"kept\r\n"})
    (server.work / "outside").mkdir()
    before = server.handheld_contacts()
    for name in ["..", "%2E%2E", "..%2F..%2Foutside", "latest", ".tessalink-manifest.json", SNAPSHOT + "%2F..",
                 SNAPSHOT + "%00", SNAPSHOT + "-0", SNAPSHOT + "-01", SNAPSHOT + "x", "%2Fetc", "A" * 300]:
        for method, path in [("GET", "/api/backups/" + name), ("GET", "/api/backups/%s/plan" % name),
                             ("GET", "/api/backups/%s.zip" % name), ("POST", "/api/backups/%s/restore" % name)]:
            status, body = server.json(method, path)
            # a name that holds "/" once decoded matches no route at all
            assert status == 400 or (status == 404 and "%2F" in name), (path, body)
            assert "job" not in body, "refused before any job began: " + path
    assert server.handheld_contacts() == before
    status, body = server.json("GET", "/api/backups")
    assert status == 200 and body["directory"] == str(server.backups)
    assert body["base"] == str(server.backup_base) and body["device"] == server.device
    assert [s["name"] for s in body["snapshots"]] == [SNAPSHOT]
    assert list((server.work / "outside").iterdir()) == []
    shutil.rmtree(server.backups / SNAPSHOT)


def test_a_snapshots_names_show_in_utf8(server):
    # お茶.TXT in Shift-JIS, from the JIS table: お 82 A8, 茶 92 83.
    tea = bytes.fromhex("82a89283") + b".TXT"
    snapshot_with(server, SNAPSHOT, {tea: b"green\r\n", "A.TXT": b"kept\r\n"})
    status, body = server.json("GET", "/api/backups/" + SNAPSHOT)
    assert status == 200
    assert [f["name"] for f in body["files"]] == ["お茶.TXT", "A.TXT"]
    status, body = server.json("GET", "/api/backups/%s/plan" % SNAPSHOT)
    assert status == 200 and [f["name"] for f in body["files"]] == ["お茶.TXT", "A.TXT"]
    shutil.rmtree(server.backups / SNAPSHOT)


def test_an_empty_snapshot_has_nothing_to_restore_or_zip(server):
    snapshot_with(server, SNAPSHOT, {})
    for path in ["/api/backups/%s/plan" % SNAPSHOT, "/api/backups/%s.zip" % SNAPSHOT]:
        status, body = server.json("GET", path)
        assert status == 404 and "holds no file" in body["error"], (path, body)
    shutil.rmtree(server.backups / SNAPSHOT)


def test_a_backup_of_0_2_in_the_directory_is_left_as_it_is(server):
    loose = server.work / "old-backup"
    loose.mkdir()
    (loose / "MEMO.TXT").write_bytes(b"kept from 0.2\r\n")
    status, body = server.json("PUT", "/api/settings", body=json.dumps({"backup-dir": str(loose)}).encode())
    assert status == 200 and body["backup-dir"] == str(loose)
    try:
        status, body = server.json("GET", "/api/backups")
        assert status == 200 and body["layout"] == "loose" and body["snapshots"] == []
        assert body["directory"] == str(loose), "no folder of snapshots among the files of 0.2"
        assert str(loose) in body["advice"] and "`tessalink" not in body["advice"], "the page's ways, not a command"
        before = server.handheld_contacts()
        status, body = server.json("POST", "/api/backups")
        assert status == 409 and "job" not in body, body
        assert server.handheld_contacts() == before
        assert [p.name for p in loose.iterdir()] == ["MEMO.TXT"]
        assert (loose / "MEMO.TXT").read_bytes() == b"kept from 0.2\r\n"
        status, body = server.json("PUT", "/api/settings", body=b'{"backup-dir": "relative"}')
        assert status == 400 and "backup-dir" in body["error"]
    finally:
        server.json("PUT", "/api/settings", body=b'{"backup-dir": ""}')


def test_a_damaged_snapshot_is_refused_before_the_port_opens(server):
    snapshot_with(server, SNAPSHOT, {"A.TXT": b"kept\r\n", "MEMO.TXT": b"Buy rice.\r\n"}, damage="MEMO.TXT")
    status, body = server.json("GET", "/api/backups/" + SNAPSHOT)
    assert status == 200
    assert {f["name"]: f["state"] for f in body["files"]} == {"A.TXT": "intact", "MEMO.TXT": "damaged"}
    status, body = server.json("GET", "/api/backups/%s/plan" % SNAPSHOT)
    assert status == 200 and [f["name"] for f in body["damaged"]] == ["MEMO.TXT"]
    before = server.handheld_contacts()
    for method, path in [("POST", "/api/backups/%s/restore" % SNAPSHOT), ("GET", "/api/backups/%s.zip" % SNAPSHOT)]:
        status, body = server.json(method, path)
        assert status == 422, (path, body)
        assert "MEMO.TXT" in body["error"] and "A.TXT" not in body["error"], body
    assert server.handheld_contacts() == before
    assert sorted(p.name for p in server.files.iterdir()) == ["A.TXT", "BIG.BIN"]
    assert (server.files / "A.TXT").read_bytes() == b"first\r\n"
    shutil.rmtree(server.backups / SNAPSHOT)


def test_a_body_beyond_the_bound_is_refused_before_it_is_read(server):
    response, _ = server.request("PUT", "/api/files/HUGE.BIN", headers={"Content-Length": str(2 ** 31)})
    assert response.status == 413
    assert not (server.files / "HUGE.BIN").exists()


def test_settings_are_checked_and_saved(server):
    status, body = server.json("PUT", "/api/settings", body=b'{"send-block": "3"}')
    assert status == 400 and "send-block" in body["error"]
    status, body = server.json("PUT", "/api/settings", body=b'{"timeout": 30}')
    assert status == 200 and body["timeout"] == "30"
    assert "timeout = 30" in (server.work / "config" / "tessalink" / "config").read_text()
    status, body = server.json("PUT", "/api/settings", body=b'{"timeout": ""}')
    assert status == 200 and body["timeout"] == ""


def in_background(server, path, method="GET"):
    result = {}

    def run():
        result["status"], result["body"] = server.json(method, path)
    thread = threading.Thread(target=run)
    thread.start()
    wait_for("the job", lambda: server.json("GET", "/api/status")[1]["busy"])
    return thread, result


def test_a_second_job_while_one_runs_is_told_who_is_busy_and_cancel_leaves_no_file(server):
    thread, result = in_background(server, "/api/files/BIG.BIN")
    wait_for("bytes of BIG.BIN", lambda: (server.json("GET", "/api/status")[1]["job"] or {}).get("bytes", 0) > 0)
    assert any(name.endswith("/file") for name in server.temporary_files())
    for method, path in [("GET", "/api/files"), ("POST", "/api/release"), ("GET", "/api/backup.zip")]:
        status, body = server.json(method, path)
        assert status == 409, path
        assert body["error"] == "busy: get BIG.BIN runs"
    status, body = server.json("POST", "/api/cancel")
    assert status == 200 and body["cancelled"] is True
    thread.join(30)
    assert result["status"] == 502 and result["body"]["code"] == 999
    assert "cancelled" in result["body"]["error"]
    assert len(server.temporary_files()) == 1  # the server's own, empty folder
    server.settle()
    status, body = server.json("GET", "/api/files")
    assert status == 200 and {"name": "A.TXT", "size": 7} in body


def test_a_backup_cancelled_in_the_middle_of_a_file_leaves_no_snapshot(server):
    thread, result = in_background(server, "/api/backups", method="POST")
    wait_for("bytes of the backup's fetch",
             lambda: (server.json("GET", "/api/status")[1]["job"] or {}).get("bytes", 0) > 0)
    status, body = server.json("POST", "/api/cancel")
    assert status == 200 and body["cancelled"] is True
    thread.join(30)
    assert result["status"] == 502 and result["body"]["code"] == 999
    status, body = server.json("GET", "/api/backups")
    assert status == 200 and body["snapshots"] == []
    # nothing of the run is left in the directory: no snapshot, no staging
    assert list(server.backups.iterdir()) == []
    server.settle()


def test_an_upload_cancelled_while_it_arrives_leaves_no_file(server):
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
    connection.putrequest("PUT", "/api/files/SLOW.BIN", skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", server.host)
    connection.putheader("Authorization", "Bearer " + server.token)
    connection.putheader("Content-Length", "100000")
    connection.endheaders()
    connection.send(b"x" * 30000)
    wait_for("the upload's file", lambda: any(n.endswith("/file") for n in server.temporary_files()))
    status, body = server.json("POST", "/api/cancel")
    assert status == 200 and body["cancelled"] is True
    response = connection.getresponse()
    answer = json.loads(response.read())
    assert response.status == 502 and answer["code"] == 999
    assert isinstance(answer["job"], int), "the answer names the job its result event ended"
    connection.close()
    wait_for("the temporary files gone", lambda: len(server.temporary_files()) == 1)
    assert not (server.files / "SLOW.BIN").exists()


def test_an_address_in_use_or_beyond_loopback_is_told(server, tmp_path):
    environment = dict(os.environ, XDG_CONFIG_HOME=str(tmp_path))
    taken = subprocess.run([CLI, "ui", "--no-browser", "--listen", server.host, "--device", "/dev/null"],
                           capture_output=True, text=True, timeout=30, env=environment)
    assert taken.returncode == 7
    assert "cannot listen on " + server.host in taken.stderr
    wide = subprocess.Popen([CLI, "ui", "--no-browser", "--listen", "0.0.0.0:0", "--device", "/dev/null"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=environment)
    try:
        assert wide.stdout.readline().startswith("http://0.0.0.0:")
        assert "which other machines can reach" in wide.stderr.readline()
    finally:
        wide.send_signal(signal.SIGINT)
        assert wide.wait(20) == 0


def open_events(server):
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
    connection.putrequest("GET", "/api/events", skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", server.host)
    connection.putheader("Authorization", "Bearer " + server.token)
    connection.endheaders()
    return connection, connection.getresponse()


def test_event_streams_are_bounded_and_leave_the_server_answering(server):
    streams = [open_events(server) for _ in range(8)]
    assert all(response.status == 200 for _, response in streams)
    assert streams[0][1].readline() == b"retry: 1000\n"
    extra, response = open_events(server)
    assert response.status == 503
    extra.close()
    status, _ = server.json("GET", "/api/status")
    assert status == 200
    for connection, _ in streams:
        connection.close()
    wait_for("a stream free again", lambda: open_events(server)[1].status == 200)


def test_ctrl_c_cancels_the_running_job_then_stops_and_leaves_no_file(tmp_path):
    own = Server(tmp_path)
    try:
        thread, result = in_background(own, "/api/files/BIG.BIN")
        wait_for("bytes of BIG.BIN", lambda: (own.json("GET", "/api/status")[1]["job"] or {}).get("bytes", 0) > 0)
        own.ui.send_signal(signal.SIGINT)
        assert own.ui.wait(20) == 0
        thread.join(30)
        assert result["status"] == 502 and result["body"]["code"] == 999
        assert "cancelling the running job" in own.ui.stderr.read()
        assert own.temporary_files() == []
    finally:
        own.stop()


def start_with_opener(tmp_path, script, stderr):
    """`tessalink ui` with an xdg-open of the test's own, SCRIPT."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    opener = bin_dir / "xdg-open"
    opener.write_text(script)
    opener.chmod(0o755)
    environment = dict(os.environ, PATH=str(bin_dir) + ":" + os.environ["PATH"],
                       XDG_CONFIG_HOME=str(tmp_path / "config"), TMPDIR=str(tmp_path))
    return subprocess.Popen([CLI, "ui", "--listen", "127.0.0.1:0", "--device", "/dev/null"],
                            stdout=subprocess.PIPE, stderr=stderr, text=True, env=environment)


def test_the_browser_opens_on_a_private_file_so_the_token_stays_out_of_the_process_list(tmp_path):
    seen = tmp_path / "seen"
    ui = start_with_opener(tmp_path, '#!/bin/sh\nprintf "%%s\\n" "$*" > "%s.args"\n'
                           'stat -c %%a "$(dirname "$1")" > "%s.mode"\ncat "$1" > "%s.page"\n' % (seen, seen, seen),
                           subprocess.DEVNULL)
    try:
        url = ui.stdout.readline().strip()
        page = pathlib.Path(str(seen) + ".page")
        wait_for("the browser opened", lambda: page.exists() and page.read_text())
        token = url.split("#token=")[1]
        args = pathlib.Path(str(seen) + ".args").read_text()
        assert token not in args
        assert pathlib.Path(str(seen) + ".mode").read_text().strip() == "700"
        assert url in page.read_text()
    finally:
        ui.send_signal(signal.SIGINT)
        assert ui.wait(20) == 0


def test_without_a_browser_one_line_says_to_open_the_address(tmp_path):
    ui = start_with_opener(tmp_path, "#!/bin/sh\nfor i in 1 2 3 4 5 6 7; do echo \"xdg-open: no method $i\" >&2; done\n"
                           "exit 3\n", subprocess.PIPE)
    try:
        ui.stdout.readline()
        lines = []
        wait_for("the line to open the address", lambda: lines.append(ui.stderr.readline()) or
                 "open the address" in lines[-1])
    finally:
        ui.send_signal(signal.SIGINT)
        assert ui.wait(20) == 0
    lines += ui.stderr.read().splitlines()
    assert not [line for line in lines if "xdg-open" in line], lines
    assert len([line for line in lines if "open the address" in line]) == 1, lines
