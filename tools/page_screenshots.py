"""The work of page_screenshots.sh: every page of the wizard, shot in each
variant (theme, scale, language) on private Xvfb displays with openbox,
against loopback servers started here.

Runs inside a private mount namespace (the shell script sees to it) with a
tmpfs on FIXED: the folders the pages show (the chosen save folder) have the
same path on every run, so that two runs of one build give the same pixels.
"""

import argparse
import hashlib
import http.server
import os
import re
import signal
import socket
import socketserver
import subprocess
import sys
import threading
import time
import urllib.parse

FIXED = "/tmp/quilvern-page-shots"
TITLE = "Quilvern Update Wizard"
SCREEN = "2560x1600x24"
UPDATE_NAME = "sample-notes-2.1.0-update.txt"
# Info and company addresses of the served PAD files: shown, never fetched,
# the same on every run (the server's own port is not).
SHOWN_PORT = "8000"

THEMES = {"light": "Adwaita", "dark": "Adwaita:dark"}
SCALES = ["1", "2"]
LANGUAGES = {
    "en": {"LANGUAGE": "en", "LANG": "C.UTF-8"},
    "ar": {"LANGUAGE": "ar", "LANG": "C.UTF-8"},
}

# Every page shot, by the run that reaches it.
PAGES = [
    "welcome", "newer", "instructions",          # flow
    "downloading",                                # downloading
    "save-error", "save-cancelled",               # save_error
    "up-to-date", "thank-you",                    # up_to_date
    "pad-missing",                                # pad_missing
    "incomplete",                                 # incomplete
    "download-failed",                            # download_failed
    "bad-date-box", "bad-date-after",             # bad_date
    "checking",                                   # checking
    "not-connected",                              # not_connected
    "newer-long-notes", "newer-long-notes-focused",  # long_notes
    "newer-long-notes-page-down",
]

stopping = threading.Event()
children_lock = threading.Lock()
children = []  # every process started here, ended at the end


def log(text):
    sys.stderr.write(text + "\n")
    sys.stderr.flush()


class Failure(Exception):
    pass


def start(argv, env, **kwargs):
    """A child in a session of its own, so that it ends with all it started."""
    process = subprocess.Popen(argv, env=env, start_new_session=True, **kwargs)
    with children_lock:
        children.append(process)
    return process


def end(process, grace=3.0):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def end_all():
    with children_lock:
        started = list(children)
    for process in reversed(started):
        end(process)


def wait_for(condition, seconds, what):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if stopping.is_set():
            raise Failure("stopped")
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    value = condition()
    if not value:
        raise Failure("timed out waiting for " + what)
    return value


# ---------------------------------------------------------------- servers


def probe_ports(build):
    """The probe addresses the build was compiled with (host, port, address):
    from its generated build_settings.h, else from its CMakeCache.txt."""
    values = {}
    settings = os.path.join(build, "generated", "build_settings.h")
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(settings):
        source = settings
        pattern = r'ProbeUrl([12]) = "(.*)";'
    else:
        source = cache
        pattern = r"QUILVERN_PROBE_URL_([12]):[A-Z]+=(.*)$"
    with open(source, encoding="utf-8", errors="replace") as text:
        for line in text:
            match = re.search(pattern, line.strip())
            if match:
                values[match.group(1)] = match.group(2)
    probes = []
    for key in ("1", "2"):
        if key not in values:
            raise Failure("no probe address " + key + " in " + source)
        url = urllib.parse.urlsplit(values[key])
        if url.hostname not in ("127.0.0.1", "localhost", "::1"):
            raise Failure("probe address " + values[key] + " is not on loopback: not served")
        probes.append((url.hostname, url.port or 80, values[key]))
    return probes


class Site:
    """What the PAD server answers, and which requests it saw."""

    def __init__(self, root):
        with open(os.path.join(root, "samples", "sample-pad.xml.in"), encoding="utf-8") as text:
            self.template = text.read()
        with open(os.path.join(root, "samples", UPDATE_NAME), "rb") as data:
            self.update = data.read()
        self.port = 0
        self.hits = {}
        self.half_sent = set()
        self.lock = threading.Lock()

    def pad(self, prefix, kind):
        text = self.template.replace("@PORT@", SHOWN_PORT)
        download = "http://127.0.0.1:%d%s/%s/%s" % (
            self.port,
            prefix,
            {"stall": "stall", "failed": "missing"}.get(kind, "files"),
            UPDATE_NAME,
        )
        text = re.sub(
            r"<Primary_Download_URL>.*?</Primary_Download_URL>",
            "<Primary_Download_URL>" + download + "</Primary_Download_URL>",
            text,
        )
        if kind == "incomplete":
            text = re.sub(r"\s*<Program_Version>.*?</Program_Version>", "", text)
            text = re.sub(r"\s*<Primary_Download_URL>.*?</Primary_Download_URL>", "", text)
        if kind == "longnotes":
            notes = "\r\n".join("%d. Fixed the printing of wide tables on page %d." % (i, i) for i in range(1, 31))
            text = re.sub(r"<Program_Change_Info>.*?</Program_Change_Info>",
                          "<Program_Change_Info>" + notes + "</Program_Change_Info>", text)
        if kind == "baddate":
            text = text.replace("<Program_Release_Day>09<", "<Program_Release_Day>9th<")
        return text.encode("utf-8")

    def hit(self, path):
        with self.lock:
            self.hits[path] = self.hits.get(path, 0) + 1

    def hits_of(self, path):
        with self.lock:
            return self.hits.get(path, 0)


def make_handler(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send(self, status, body, length=None):
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.end_headers()

        def do_GET(self):
            path = urllib.parse.urlsplit(self.path).path
            site.hit(path)
            # /v/<variant>/<what>/<name>
            parts = path.split("/")
            if len(parts) != 5 or parts[1] != "v":
                self.send(404, b"")
                self.close_connection = True
                return
            prefix = "/v/" + parts[2]
            what, name = parts[3], parts[4]
            if what == "pad":
                kind = name.rsplit(".", 1)[0]
                if kind == "missing":
                    self.send(404, b"")
                    return
                if kind == "slow":
                    # Takes the request and never answers while the shot is taken.
                    stopping.wait(90)
                    self.close_connection = True
                    return
                body = site.pad(prefix, kind)
                self.send(200, body)
                self.wfile.write(body)
            elif what == "files":
                self.send(200, site.update)
                self.wfile.write(site.update)
            elif what == "stall":
                # Half of the update, then nothing: the bar stands at 50 %.
                half = len(site.update) // 2
                self.send(200, b"", length=len(site.update))
                self.wfile.write(site.update[:half])
                self.wfile.flush()
                with site.lock:
                    site.half_sent.add(prefix)
                stopping.wait(90)
                self.close_connection = True
            else:
                self.send(404, b"")

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class ProbeHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        body = b"User-agent: *\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(server):
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return thread


# ---------------------------------------------------------------- displays


class Display:
    """Xvfb with openbox, private to one variant."""

    def __init__(self, folder):
        self.folder = folder
        read, write = os.pipe()
        self.xvfb = start(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp", "-dpi", "96", "-noreset"],
            env={"PATH": os.environ["PATH"]},
            pass_fds=(write,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode()
        ready = os.path.join(folder, "openbox-ready")
        self.openbox = start(
            ["openbox", "--sm-disable", "--startup", "touch '" + ready + "'"],
            env={"PATH": os.environ["PATH"], "DISPLAY": self.name, "HOME": folder},
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        wait_for(lambda: os.path.exists(ready), 20, "openbox")
        # The pointer stays off every window: no hover anywhere.
        self.tool("mousemove", "0", "0")

    def env(self):
        return {"PATH": os.environ["PATH"], "DISPLAY": self.name}

    def tool(self, *arguments, timeout=20):
        try:
            done = subprocess.run(
                ["xdotool", *arguments],
                env=self.env(),
                capture_output=True,
                text=True,
                timeout=timeout,
            )
        except subprocess.TimeoutExpired:
            return ""
        return done.stdout.strip()

    def windows_of(self, pid):
        found = self.tool("search", "--onlyvisible", "--pid", str(pid))
        return [line for line in found.splitlines() if line]

    def activate(self, window):
        for _ in range(50):
            if self.tool("getactivewindow") == window:
                return
            self.tool("windowactivate", "--sync", window, timeout=5)
            time.sleep(0.1)
        raise Failure("window " + window + " does not become active")

    def size(self, window):
        info = subprocess.run(
            ["xwininfo", "-id", window], env=self.env(), capture_output=True, text=True, timeout=20
        ).stdout
        width = re.search(r"Width: (\d+)", info)
        height = re.search(r"Height: (\d+)", info)
        if not width or not height:
            raise Failure("no geometry for window " + window)
        return int(width.group(1)), int(height.group(1))

    def pixels(self, window):
        done = subprocess.run(
            ["import", "-window", window, "-depth", "8", "rgb:-"], env=self.env(), capture_output=True, timeout=30
        )
        return done.stdout if done.returncode == 0 else b""

    def shoot(self, window, path, settle=0.35, rounds=3, seconds=20):
        """Saves the window once it looks the same `rounds` times in a row."""
        until = time.monotonic() + seconds
        last, same = None, 0
        while True:
            if stopping.is_set():
                raise Failure("stopped")
            self.tool("mousemove", "0", "0")
            size = self.size(window)
            data = self.pixels(window)
            key = (size, hashlib.sha256(data).digest())
            same = same + 1 if data and key == last else 0
            last = key
            if same >= rounds - 1:
                break
            if time.monotonic() > until:
                raise Failure("window never settled for " + os.path.basename(path))
            time.sleep(settle)
        width, height = size
        subprocess.run(
            [
                "convert",
                "-size",
                "%dx%d" % (width, height),
                "-depth",
                "8",
                "rgb:-",
                "-strip",
                "-define",
                "png:exclude-chunks=date,time",
                path,
            ],
            input=data,
            check=True,
            timeout=30,
        )

    def close(self):
        end(self.openbox)
        end(self.xvfb)


# ---------------------------------------------------------------- the wizard


class Wizard:
    def __init__(self, variant, run, arguments):
        self.variant = variant
        self.display = variant.display
        folder = os.path.join(variant.folder, run)
        for sub in ("home/.config/gtk-3.0", "home/Downloads", "runtime", "tmp", "bin"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        os.chmod(os.path.join(folder, "runtime"), 0o700)
        # No caret blinks and nothing animates: the same pixels whenever shot.
        with open(os.path.join(folder, "home/.config/gtk-3.0/settings.ini"), "w") as settings:
            settings.write("[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n")
        opener = os.path.join(folder, "bin/xdg-open")
        with open(opener, "w") as script:
            script.write("#!/bin/sh\nexit 0\n")
        os.chmod(opener, 0o755)
        env = {
            "PATH": os.path.join(folder, "bin") + ":" + os.environ["PATH"],
            "DISPLAY": self.display.name,
            "QT_QPA_PLATFORM": "xcb",
            "QT_QPA_PLATFORMTHEME": "gtk3",
            "GTK_THEME": THEMES[variant.theme],
            "QT_SCALE_FACTOR": variant.scale,
            "HOME": os.path.join(folder, "home"),
            "XDG_CONFIG_HOME": os.path.join(folder, "home/.config"),
            "XDG_RUNTIME_DIR": os.path.join(folder, "runtime"),
            "TMPDIR": os.path.join(folder, "tmp"),
            "NO_AT_BRIDGE": "1",
            "QUILVERN_DEBUG": "1",
        }
        env.update(LANGUAGES[variant.language])
        self.stderr_path = os.path.join(folder, "stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.process = start(
            [variant.wizard, *arguments], env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=self.stderr
        )
        self.window = wait_for(self.main_window, 30, "the wizard's window")
        self.display.activate(self.window)
        time.sleep(0.2)

    def main_window(self):
        if self.process.poll() is not None:
            raise Failure("the wizard ended early: " + self.said())
        windows = self.display.windows_of(self.process.pid)
        return windows[0] if len(windows) == 1 else None

    def dialog(self):
        windows = [w for w in self.display.windows_of(self.process.pid) if w != self.window]
        return windows[0] if windows else None

    def said(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def says(self, pattern):
        return re.search(pattern, self.said()) is not None

    def key(self, key, window=None):
        self.display.activate(window or self.window)
        self.display.tool("key", "--clearmodifiers", key)

    def next(self, until, what, seconds=20):
        """Return on the default button (Next) until the wizard moves on."""
        for _ in range(3):
            self.key("Return")
            try:
                return wait_for(until, seconds / 3, what)
            except Failure:
                if stopping.is_set():
                    raise
        raise Failure("Next never led to " + what + "; the wizard said:\n" + self.said())

    def shot(self, page, window=None, moving=False):
        """moving: the page shows a busy bar, which never looks the same
        twice; it is shot as it is, once the window has its size."""
        target = window or self.window
        self.display.activate(target)
        self.display.shoot(target, self.variant.path(page), rounds=1 if moving else 3)
        if os.environ.get("PAGE_SHOTS_VERBOSE") == "1":
            log("  " + os.path.basename(self.variant.path(page)))

    def choose(self, folder):
        dialog = wait_for(self.dialog, 30, "the folder dialog")
        self.display.activate(dialog)
        time.sleep(0.3)
        # The location field takes the folder; Return chooses it.
        self.display.tool("key", "--clearmodifiers", "ctrl+l")
        time.sleep(0.2)
        self.display.tool("type", "--delay", "10", folder)
        time.sleep(0.3)
        self.display.tool("key", "--clearmodifiers", "Return")
        wait_for(lambda: self.dialog() is None, 15, "the folder dialog to close")

    def cancel_dialog(self):
        dialog = wait_for(self.dialog, 30, "the folder dialog")
        self.display.activate(dialog)
        time.sleep(0.3)
        self.display.tool("key", "--clearmodifiers", "Escape")
        wait_for(lambda: self.dialog() is None, 15, "the folder dialog to close")

    def close(self):
        end(self.process)
        self.stderr.close()


class Variant:
    def __init__(self, options, site, theme, scale, language):
        self.theme, self.scale, self.language = theme, scale, language
        self.name = "%s-%s-%s" % (theme, scale, language)
        self.folder = os.path.join(FIXED, "variants", self.name)
        os.makedirs(self.folder, exist_ok=True)
        self.out = options.out
        self.wizard = options.wizard
        self.site = site
        self.prefix = "/v/" + self.name
        self.probe_urls = options.probe_urls
        self.display = None
        self.failures = []

    def clear(self):
        """No picture of an earlier run stays to be taken for this one's."""
        for page in PAGES:
            if os.path.exists(self.path(page)):
                os.remove(self.path(page))

    def path(self, page):
        return os.path.join(self.out, "%s-%s.png" % (page, self.name))

    def pad_url(self, kind):
        return "http://127.0.0.1:%d%s/pad/%s.xml" % (self.site.port, self.prefix, kind)

    def arguments(self, kind, installed="2.0"):
        return ["-a:Sample Notes", "-v:" + installed, "-p:" + self.pad_url(kind)]

    def run(self, name, steps):
        """One wizard run; a failure costs its pages, not the others."""
        wizard = None

        def started(arguments):
            nonlocal wizard
            wizard = Wizard(self, name, arguments)
            return wizard

        try:
            steps(started)
        except Failure as error:
            message = "%s, %s: %s" % (self.name, name, error)
            self.failures.append(message)
            log("FAILED " + message)
        finally:
            if wizard:
                wizard.close()

    # The runs, each a path through the wizard.

    def flow(self, started):
        w = started(self.arguments("newer"))
        w.shot("welcome")
        w.next(lambda: w.says(r"quilvern: versions: .*newer"), "the newer version page")
        w.shot("newer")
        w.next(w.dialog, "the folder dialog")
        w.choose(FIXED + "/saved")
        wait_for(lambda: os.path.exists(FIXED + "/saved/" + UPDATE_NAME), 15, "the saved update")
        # The instructions page is the finish page too.
        w.shot("instructions")

    def long_notes(self, started):
        # Change notes longer than their row: they scroll, and Tab reaches them.
        w = started(self.arguments("longnotes"))
        w.next(lambda: w.says(r"quilvern: versions: .*newer"), "the newer version page")
        w.shot("newer-long-notes")
        # From Next: Cancel, the web site link, the notes.
        for _ in range(3):
            w.key("Tab")
        w.shot("newer-long-notes-focused")
        w.key("Next")
        w.shot("newer-long-notes-page-down")

    def downloading(self, started):
        w = started(self.arguments("stall"))
        w.next(lambda: w.says(r"quilvern: versions: .*newer"), "the newer version page")
        w.next(lambda: self.prefix in self.site.half_sent, "half of the update sent")
        w.shot("downloading")

    def save_error(self, started):
        w = started(self.arguments("newer"))
        w.next(lambda: w.says(r"quilvern: versions: .*newer"), "the newer version page")
        w.next(w.dialog, "the folder dialog")
        # A folder where the update's name is taken: no copy.
        w.choose(FIXED + "/blocked")
        w.shot("save-error")
        fetched = w.said().count("fetched ")
        w.next(w.dialog, "the folder dialog again")
        if w.said().count("fetched ") <= fetched:
            raise Failure("Next on the save error page did not download again")
        w.cancel_dialog()
        w.shot("save-cancelled")

    def up_to_date(self, started):
        w = started(self.arguments("newer", installed="2.1.0"))
        w.next(lambda: w.says(r"quilvern: versions: .*up to date"), "the up to date page")
        w.shot("up-to-date")
        w.key("Return")
        w.shot("thank-you")

    def pad_missing(self, started):
        w = started(self.arguments("missing"))
        w.next(lambda: w.says(r"fetched \"" + re.escape(self.probe_urls[0]) + r"\"[^\n]*: done"), "the probe answered")
        w.shot("pad-missing")

    def incomplete(self, started):
        w = started(self.arguments("incomplete"))
        w.next(lambda: w.says(r"quilvern: PAD fields:"), "the PAD file read")
        # The page is the finish page at once: Finish closes the wizard.
        w.shot("incomplete")
        w.key("Return")
        wait_for(lambda: w.process.poll() is not None, 15, "Finish to close the wizard")

    def download_failed(self, started):
        w = started(self.arguments("failed"))
        w.next(lambda: w.says(r"quilvern: versions: .*newer"), "the newer version page")
        w.next(lambda: w.says(r"fetched \"[^\"]*/missing/[^\"]*\".*HTTP status 404"), "the failed download")
        w.shot("download-failed")

    def bad_date(self, started):
        w = started(self.arguments("baddate"))
        box = w.next(w.dialog, "the error box")
        w.shot("bad-date-box", window=box)
        w.key("Return", window=box)
        wait_for(lambda: w.dialog() is None, 15, "the error box to close")
        w.shot("bad-date-after")
        # The finish page of a PAD file lacking essential information: Finish
        # closes the wizard, no Next brings the box back.
        w.key("Return")
        wait_for(lambda: w.process.poll() is not None, 15, "Finish to close the wizard")

    def checking(self, started):
        w = started(self.arguments("slow"))
        w.next(lambda: self.site.hits_of(self.prefix + "/pad/slow.xml") > 0, "the PAD request")
        w.shot("checking", moving=True)

    def not_connected(self, started, refused_port):
        w = started(["-a:Sample Notes", "-v:2.0", "-p:http://127.0.0.1:%d/pad.xml" % refused_port])
        w.next(lambda: w.says(r"quilvern: fetched \"" + re.escape(self.probe_urls[1]) + '"'), "both probes tried")
        if any(re.search(r"fetched \"" + re.escape(url) + r"\"[^\n]*: done", w.said()) for url in self.probe_urls):
            raise Failure("a probe address answered: something else listens on it")
        w.shot("not-connected")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("--only", default="", help="comma-separated variants, e.g. light-1-en")
    parser.add_argument("--runs", default="", help="comma-separated runs, e.g. flow,bad_date")
    options = parser.parse_args()
    options.wizard = os.path.join(options.build, "app", "quilvern")
    os.makedirs(options.out, exist_ok=True)
    for sub in ("saved", "blocked", "variants"):
        os.makedirs(os.path.join(FIXED, sub), exist_ok=True)
    # The update's name taken by a pipe: the copy is refused (a read-only
    # folder would not stop root). Folder dialogs list no pipes, so none
    # completes the typed folder to it.
    os.mkfifo(os.path.join(FIXED, "blocked", UPDATE_NAME))

    probes = probe_ports(options.build)
    options.probe_urls = [probe[2] for probe in probes]
    site = Site(options.root)
    pad_server = Server(("127.0.0.1", 0), make_handler(site))
    site.port = pad_server.server_address[1]
    serve(pad_server)
    probe_servers = []
    for host, port, _ in probes:
        if any(port == p.server_address[1] for p in probe_servers):
            continue
        # A test run just before may leave the port in TIME_WAIT for a minute.
        deadline = time.monotonic() + 75
        while True:
            try:
                server = Server((host, port), ProbeHandler)
                break
            except OSError as error:
                if time.monotonic() > deadline:
                    raise Failure("probe port %d is taken (%s): the pages need it served" % (port, error))
                time.sleep(1)
        probe_servers.append(server)
        serve(server)
    # A port bound and never listened on: connections to it are refused.
    refused = socket.socket()
    refused.bind(("127.0.0.1", 0))
    refused_port = refused.getsockname()[1]

    variants = [
        Variant(options, site, theme, scale, language)
        for theme in THEMES
        for scale in SCALES
        for language in LANGUAGES
    ]
    if options.only:
        wanted = options.only.split(",")
        unknown = set(wanted) - {v.name for v in variants}
        if unknown:
            raise Failure("no such variant: " + ", ".join(sorted(unknown)))
        variants = [v for v in variants if v.name in wanted]
    runs = [
        "flow",
        "downloading",
        "save_error",
        "up_to_date",
        "pad_missing",
        "incomplete",
        "download_failed",
        "bad_date",
        "checking",
        "long_notes",
    ]
    if options.runs:
        runs = [r for r in runs if r in options.runs.split(",")]
    late_runs = ["not_connected"] if not options.runs or "not_connected" in options.runs else []

    # The probes answer for the first runs; the last one needs them refused.
    barrier = threading.Barrier(len(variants), action=lambda: [s.shutdown() or s.server_close() for s in probe_servers])

    def work(variant):
        try:
            variant.clear()
            variant.display = Display(variant.folder)
            for name in runs:
                variant.run(name, getattr(variant, name))
        except Failure as error:
            variant.failures.append("%s: %s" % (variant.name, error))
            log("FAILED %s: %s" % (variant.name, error))
        try:
            barrier.wait(timeout=600)
        except threading.BrokenBarrierError:
            variant.failures.append(variant.name + ": the others did not finish")
            return
        try:
            if variant.display:
                for name in late_runs:
                    variant.run(name, lambda started: variant.not_connected(started, refused_port))
        finally:
            if variant.display:
                variant.display.close()

    began = time.monotonic()
    threads = [threading.Thread(target=work, args=(v,), daemon=True) for v in variants]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failures = [f for v in variants for f in v.failures]
    for failure in failures:
        log("failed: " + failure)
    shots = [v.path(page) for v in variants for page in PAGES]
    taken = sum(os.path.exists(path) for path in shots)
    if not options.runs:
        for path in shots:
            if not os.path.exists(path):
                log("missing: " + path)
    log("%d pages shot into %s in %.0f s%s" % (
        taken, options.out, time.monotonic() - began, "" if not failures else ", %d run(s) failed" % len(failures)))
    return 1 if failures or (not options.runs and taken != len(shots)) else 0


if __name__ == "__main__":
    # SIGTERM (the time limit) ends the children too.
    signal.signal(signal.SIGTERM, lambda *_: (stopping.set(), end_all(), os._exit(3)))
    try:
        status = main()
    except Failure as error:
        log("page_screenshots: " + str(error))
        status = 2
    finally:
        stopping.set()
        end_all()
    sys.exit(status)
