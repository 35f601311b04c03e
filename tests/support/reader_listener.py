#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does. Prints "ready" once it listens,
then one JSON line for every name and description change: the event, its source's role,
name and focus, and the kind of the event's data (a string, or what stands in its place).
Ends when its standard input closes."""
import json
import sys
import threading

import pyatspi
from gi.repository import GLib


def describe(event):
    source = event.source
    try:
        role, name = source.getRoleName(), source.name
        focused = source.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:  # the source went away meanwhile
        role, name, focused = "", "", False
    data = event.any_data
    text = data if isinstance(data, str) else ""
    return {"event": event.type, "role": role, "name": name, "focused": focused,
            "kind": "string" if isinstance(data, str) else type(data).__name__, "text": text}


def main():
    pyatspi.Registry.registerEventListener(
        lambda event: print(json.dumps(describe(event)), flush=True),
        "object:property-change:accessible-name",
        "object:property-change:accessible-description")

    def wait_for_end():
        sys.stdin.read()
        GLib.idle_add(pyatspi.Registry.stop)

    threading.Thread(target=wait_for_end, daemon=True).start()
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
