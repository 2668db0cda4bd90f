#!/usr/bin/python3
"""What a screen reader learns of the wizard, read from a real AT-SPI bus.

Runs the wizard on a display (DISPLAY, an Xvfb with a window manager for
example) against a PAD file served on 127.0.0.1, walks it from the welcome
page to the finish page through the accessible actions of its buttons (as
a screen reader user would), and prints the accessible tree of each page
and the events a screen reader received on the way. Then it checks what a
screen reader needs: the window is a dialog named by its title, each new
message is announced, captions label their values, the hint under the
progress bar is not showing, progress is a percentage, the step marks say
done or failed, buttons are named without arrows ("Next", not "Next >").
While the update downloads it times calls on the bus (each answered within
50 ms), counts the progress events (a few a second) and notes when they
arrive (while the download runs); on the finish page
it reads the focused button's description (the page's status, with the
saved folder, not a past page's message) and the page texts announced on
the way ("Verifying Internet connection", the instructions).

Run it inside a session bus with the accessibility bus started:

    dbus-run-session -- tools/accessibility_check.py build-dev/app/quilvern

Exit status 0 when every check holds, 1 otherwise. Nothing but loopback is
contacted.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import http.server
import functools

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    """Files as they are; the update slowly, so that the download page
    can be read while it runs."""

    sent = None  # when the slow update was sent whole

    def do_GET(self):
        if self.path == "/pad.xml":
            # As from a server far away: the page that checks the
            # connection is up long enough to be read.
            time.sleep(0.3)
        if not self.path.startswith("/slow/"):
            return super().do_GET()
        body = b"update\n" * 4096
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        step = len(body) // 120
        for start in range(0, len(body), step):
            self.wfile.write(body[start:start + step])
            self.wfile.flush()
            time.sleep(0.05)
        Handler.sent = time.time()
        return None

    def log_message(self, *args):
        pass


def serve(folder):
    port = free_port()
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, port


def start_accessibility_bus():
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(0.5)
    registry = subprocess.Popen(["/usr/libexec/at-spi2-registryd"])
    time.sleep(0.5)
    return [registry, launcher]


def states(node):
    names = []
    state_set = node.get_state_set()
    for state in (Atspi.StateType.SHOWING, Atspi.StateType.VISIBLE, Atspi.StateType.FOCUSED,
                  Atspi.StateType.ENABLED, Atspi.StateType.CHECKED, Atspi.StateType.IS_DEFAULT):
        if state_set.contains(state):
            names.append(state.value_nick)
    return names


def relations(node):
    found = []
    for relation in node.get_relation_set():
        kind = relation.get_relation_type().value_nick
        for i in range(relation.get_n_targets()):
            found.append("%s %r" % (kind, relation.get_target(i).get_name()))
    return found


def actions(node):
    action = node.get_action_iface()
    if not action:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def value(node):
    iface = node.get_value_iface()
    if not iface:
        return None
    return (iface.get_minimum_value(), iface.get_current_value(), iface.get_maximum_value())


def walk(node, depth, lines, nodes):
    role = node.get_role_name()
    name = node.get_name()
    line = "%s%s %r [%s]" % ("  " * depth, role, name, ",".join(states(node)))
    extra = relations(node)
    if extra:
        line += " relations: " + "; ".join(extra)
    acts = actions(node)
    if acts:
        line += " actions: " + ",".join(acts)
    val = value(node)
    if val is not None:
        line += " value: %g..%g..%g" % val
    lines.append(line)
    nodes.append(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, lines, nodes)


def find_app(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def spoken(name):
    """A button's name without an arrow, so that the walk goes on also
    where the name still has one (which a check reports)."""
    return name.strip(" <>")


class Check:
    def __init__(self):
        self.failures = []

    def that(self, condition, what):
        print(("  ok   " if condition else "  FAIL ") + what)
        if not condition:
            self.failures.append(what)


def main():
    wizard = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-dev/app/quilvern"))
    site = tempfile.mkdtemp(prefix="quilvern-a11y-")
    home = os.path.join(site, "home")
    os.makedirs(os.path.join(home, "Downloads"))
    server, port = serve(site)
    with open(os.path.join(ROOT, "samples/sample-pad.xml.in"), encoding="utf-8") as template:
        pad = template.read().replace("@PORT@", str(port))
    pad = pad.replace("/sample-notes-2.1.0-update.txt", "/slow/sample-notes-2.1.0-update.txt")
    with open(os.path.join(site, "pad.xml"), "w", encoding="utf-8") as out:
        out.write(pad)

    helpers = start_accessibility_bus()
    Atspi.init()
    events = []
    arrivals = []  # (when, type) of each event, as it arrived
    # Seconds spent in the listener: libatspi hands it the events that come
    # while a call waits for its answer, and the questions it asks of them,
    # inside that call.
    listening = [0.0]
    handled = []  # (when, seconds) the listener took for each event: the questions it asked

    def on_event(event):
        began = time.time()
        try:
            take_event(event)
        finally:
            listening[0] += time.time() - began
            handled.append((began, time.time() - began))

    def take_event(event):
        try:
            source = event.source
            if source is None or source.get_application() is None:
                return
            if source.get_application().get_name() != "Quilvern":
                return
            detail = ""
            if event.type.endswith("accessible-description"):
                # The value the event carries, as a screen reader reads it:
                # asked later, the control may describe a later page.
                said = event.any_data if isinstance(event.any_data, str) else source.get_description()
                detail = repr(said)
            elif event.type.startswith("object:state-changed"):
                detail = "%s %d" % (event.type.split(":")[-1], event.detail1)
            elif event.type.endswith("accessible-value") and source.get_value_iface():
                detail = "value %g" % source.get_value_iface().get_current_value()
            events.append("%-45s %s %r %s" % (event.type, source.get_role_name(), source.get_name(), detail))
            arrivals.append((time.time(), event.type))
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:property-change:accessible-name", "object:property-change:accessible-description",
                 "object:text-changed:insert",
                 "object:state-changed:showing", "object:state-changed:focused", "object:announcement",
                 "object:children-changed", "window:activate", "object:property-change:accessible-value"):
        listener.register(kind)

    env = dict(os.environ, HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QUILVERN_DEBUG", None)
    process = subprocess.Popen([wizard, "-a:Sample Notes", "-v:2.0", "-p:http://127.0.0.1:%d/pad.xml" % port],
                               env=env)
    check = Check()
    try:
        app = None
        for _ in range(100):
            pump(0.1)
            app = find_app("Quilvern")
            if app is not None and app.get_child_count() > 0:
                break
        if app is None:
            print("the wizard did not appear on the accessibility bus")
            return 1
        pump(0.5)

        def page(title):
            lines, nodes = [], []
            walk(app, 0, lines, nodes)
            print("== %s" % title)
            print("\n".join(lines))
            return nodes

        def named(nodes, role, name):
            for node in nodes:
                if node.get_role_name() == role and node.get_name() == name:
                    return node
            return None

        def press(nodes, name):
            for node in nodes:
                if node.get_role_name() == "push button" and spoken(node.get_name()) == name:
                    node.get_action_iface().do_action(0)
                    return True
            return False

        def announced(text):
            # Read out whatever has the focus: the focused control's
            # description changes to the message.
            return any(text in event and "accessible-description" in event for event in events)

        nodes = page("welcome")
        window = app.get_child_at_index(0)
        check.that(window.get_role_name() == "dialog", "the window is a dialog (%s)" % window.get_role_name())
        check.that(window.get_name() == "Quilvern Update Wizard", "named by its title (%r)" % window.get_name())
        caption = named(nodes, "label", "Your version:")
        check.that(caption is not None and any("label-for" in r for r in relations(caption)),
                   "\"Your version:\" labels its value")
        installed = named(nodes, "label", "2.0")
        check.that(installed is not None and any("labelled-by 'Your version:'" in r for r in relations(installed)),
                   "the installed version is labelled by its caption")
        hidden = named(nodes, "label", "PAD version:")
        check.that(hidden is not None and "showing" not in states(hidden),
                   "captions under the welcome text are not showing")

        for caption in ("Next", "Cancel", "Web site"):
            check.that(named(nodes, "push button", caption) is not None,
                       "a button named %r (%s)" % (caption, ", ".join(
                           repr(n.get_name()) for n in nodes if n.get_role_name() == "push button")))

        events.clear()
        press(nodes, "Next")
        pump(2.0)
        nodes = page("newer version")
        check.that(announced("Verifying Internet connection"), "the \"Verifying...\" headline is announced")
        check.that(announced("A new version of Sample Notes is available!"), "the new message is announced")
        print("== events after Next")
        print("\n".join(events) if events else "(none)")
        mark = named(nodes, "image", "Compare versions: done")
        check.that(mark is not None, "the step mark says the comparison is done")
        check.that(named(nodes, "label", "PAD version:") is not None
                   and "showing" in states(named(nodes, "label", "PAD version:")), "the information rows show")

        # The download runs, then the folder dialog asks; it is accepted as
        # a keyboard user would, with Enter on its default button.
        # Next with the keyboard (Alt+N) this time: an accessible action
        # would wait for the whole download before it returns. The wizard
        # answers the bus's questions only once the download is over, so
        # the download page is read from the events it sent meanwhile.
        events.clear()
        subprocess.run(["xdotool", "search", "--name", "Quilvern Update Wizard", "windowactivate", "--sync"], check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+n"], check=False)
        # Questions a screen reader asks while the download runs, timed: the
        # bar's value and the window's states are asked of the wizard each
        # time (no cache answers them).
        progress_bar = named(nodes, "progress bar", "Download update")
        started = time.time()
        latencies = []
        while time.time() - started < 3.0:
            # The events meanwhile (not timed: the listener asks several
            # questions for each).
            pump(0.03)
            for what, ask in (("bar value", lambda: progress_bar.get_value_iface().get_current_value()),
                              ("window states", lambda: window.get_state_set()),
                              ("window children", lambda: window.get_child_count())):
                before = time.time()
                listened = listening[0]
                try:
                    ask()
                except (GLib.Error, AttributeError):
                    pass
                # The wizard's answer, without the listener's own work meanwhile.
                listener = listening[0] - listened
                latencies.append(((time.time() - before - listener) * 1000, what, listener * 1000))
        print("== bus answers while downloading: " + ", ".join(
            "%s %.1f ms" % (w, t) + (" (and %.1f ms in the listener)" % l if l >= 1 else "") for t, w, l in latencies))
        latencies = sorted(t for t, _, _ in latencies)
        print("== %d calls, median %.1f ms, slowest %.1f ms"
              % (len(latencies), latencies[len(latencies) // 2], latencies[-1]))
        # The listener's questions about one event (its source, name, role,
        # description or value: a few calls) are answers of the wizard too.
        asked = sorted(seconds * 1000 for when, seconds in handled if when >= started)
        print("== the listener's questions about one event: %d events, median %.1f ms, slowest %.1f ms"
              % (len(asked), asked[len(asked) // 2] if asked else 0, asked[-1] if asked else 0))
        slowest = max(latencies[-1], asked[-1] if asked else 0)
        check.that(slowest < 50, "every call on the bus is answered within 50 ms while downloading "
                   "(slowest %.1f ms of %d, and of the listener's %d)" % (slowest, len(latencies), len(asked)))
        bar_shown = [e for e in events if e.startswith("object:state-changed:showing") and "progress bar" in e]
        # The hint under the bar ("click Next") is emptied and hidden: none
        # becomes showing while the download runs.
        hint_shown = [e for e in events if e.startswith("object:state-changed:showing") and "click Next" in e
                      and e.endswith("showing 1")]
        check.that(not hint_shown, "no \"click Next\" hint shows during the download (%s)" % hint_shown[:1])
        check.that(bool(bar_shown) and bar_shown[0].endswith("showing 1"), "the progress bar shows during the download")
        for _ in range(50):
            pump(0.2)
            dialog_nodes = []
            walk(app, 0, [], dialog_nodes)
            if any(n.get_role_name() == "dialog" and n.get_name().startswith("Select a folder") for n in dialog_nodes):
                break
        # Read once the download is over: its events now come as it runs.
        values = [float(e.split("value ")[-1]) for e in events if "accessible-value" in e and "value " in e]
        check.that(bool(values) and all(0 <= v <= 100 for v in values) and values[-1] == 100,
                   "progress is a percentage (%d reports, the last %s)" % (len(values), values[-1] if values else None))
        # The download is over once the server has sent the update whole.
        downloaded = Handler.sent or time.time()
        value_times = [when for when, kind in arrivals if kind.endswith("accessible-value") and when >= started]
        seconds = downloaded - started
        print("== progress events: %d in the %.1f s of the download, arriving %s"
              % (len(value_times), seconds, ", ".join("%.1f" % (when - started) for when in value_times)))
        check.that(len(value_times) <= 5 * seconds + 2,
                   "progress events are coalesced: %d in %.1f s" % (len(value_times), seconds))
        check.that(bool(value_times) and value_times[0] < downloaded - 1.0,
                   "progress events arrive while the download runs, not all at its end")
        subprocess.run(["xdotool", "key", "Return"], check=False)
        pump(2.0)
        nodes = page("finish")
        bar = named(nodes, "progress bar", "Download update")
        check.that(bar is not None and "showing" not in states(bar), "the finished bar is not showing")
        hint = [n for n in nodes if n.get_role_name() == "label" and n.get_name().startswith("For more information")]
        check.that(bool(hint) and "showing" in states(hint[0]), "the finish hint shows once the bar has gone")
        finish = named(nodes, "push button", "Finish")
        check.that(finish is not None, "Next has become Finish")
        saved = os.path.join(home, "Downloads")
        description = finish.get_description() if finish is not None else ""
        print("== Finish is described: %r" % description)
        check.that("Downloading file" not in description and saved in description,
                   "Finish carries the current status, with the saved folder (%r)" % description[:120])
        check.that(any(saved in e and "accessible-description" in e for e in events),
                   "the instructions with the saved folder are announced")

        print("== events")
        print("\n".join(events) if events else "(none)")
        press(nodes, "Finish")
        pump(1.0)
    finally:
        if process.poll() is None:
            process.terminate()
        process.wait(timeout=10)
    print("exit status of the wizard: %d" % process.returncode)
    check.that(process.returncode == 0, "the wizard ends with 0 after Finish")

    # Two more runs: up to date (the thank-you page), and not connected
    # (a failed step).
    def other_run(title, version, address, walk_through):
        events.clear()
        proc = subprocess.Popen([wizard, "-a:Sample Notes", "-v:" + version, "-p:" + address], env=env)
        try:
            app2 = None
            for _ in range(100):
                pump(0.1)
                app2 = find_app("Quilvern")
                if app2 is not None and app2.get_child_count() > 0:
                    break
            if app2 is None:
                check.that(False, "%s: the wizard appears on the accessibility bus" % title)
                return
            pump(0.5)

            def tree(name):
                lines, nodes = [], []
                walk(app2, 0, lines, nodes)
                print("== %s: %s" % (title, name))
                print("\n".join(lines))
                return nodes

            walk_through(tree)
        finally:
            if proc.poll() is None:
                proc.terminate()
            proc.wait(timeout=10)

    def named_in(nodes, role, name):
        return next((n for n in nodes if n.get_role_name() == role and n.get_name() == name), None)

    def press_in(nodes, name):
        button = next((n for n in nodes if n.get_role_name() == "push button" and spoken(n.get_name()) == name), None)
        if button is not None:
            button.get_action_iface().do_action(0)
        pump(2.0)

    def up_to_date(tree):
        nodes = tree("welcome")
        press_in(nodes, "Next")
        nodes = tree("up to date")
        check.that(any("Sample Notes is up-to-date." in e and "accessible-description" in e for e in events),
                   "\"Sample Notes is up-to-date.\" is announced")
        press_in(nodes, "Next")
        nodes = tree("thank-you page")
        text = [n for n in nodes if n.get_name().startswith("Thank you for using Quilvern.")]
        check.that(bool(text) and "showing" in states(text[0]), "the thank-you text is showing")
        check.that(bool(text) and text[0].get_child_count() == 1
                   and text[0].get_child_at_index(0).get_name() == "mailto:support@sample-software.example",
                   "its support address is a link of its own")
        skipped = named_in(nodes, "label", "Download update")
        check.that(skipped is not None and "enabled" not in states(skipped), "steps not reached are disabled")

    def not_connected(tree):
        nodes = tree("welcome")
        press_in(nodes, "Next")
        nodes = tree("not connected")
        check.that(named_in(nodes, "image", "Verify connection: failed") is not None,
                   "the step mark says the connection check failed")
        check.that(any("You are not connected to the Internet." in e and "accessible-description" in e
                       for e in events), "the failure is announced")
        print("== not connected: events")
        print("\n".join(events))

    other_run("up to date", "2.1.0", "http://127.0.0.1:%d/pad.xml" % port, up_to_date)
    closed = free_port()
    other_run("not connected", "2.0", "http://127.0.0.1:%d/pad.xml" % closed, not_connected)
    for helper in helpers:
        helper.terminate()
    server.shutdown()
    if check.failures:
        print("%d check(s) failed" % len(check.failures))
        return 1
    print("all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
