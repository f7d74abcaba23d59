"""What the benchmark reads of running processes, from /proc."""
import os


def cpu_ns(*pids):
    """CPU time so far, in nanoseconds, of every thread of `pids`: SDL 2,
    Mesa and a browser's renderer work on threads of their own.  A thread
    that ends between two readings takes its time with it."""
    total = 0
    for pid in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    return total


def processes_under(pid):
    """The pids of every process descended from `pid`, with their command lines."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = {}, [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            try:
                with open("/proc/%d/cmdline" % child, "rb") as f:
                    # Chromium rewrites its children's titles: not always one argument a field.
                    found[child] = f.read().replace(b"\0", b" ")
            except OSError:
                continue
            todo.append(child)
    return found
