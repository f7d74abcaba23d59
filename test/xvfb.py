"""A virtual X server (Xvfb) for the tests and the benchmark that start
one from Python."""
import signal
import subprocess


def start(size):
    """Xvfb with one screen of `size` ("WxH"), and its display.  The server
    writes its number, then a newline, down the pipe, and ends if it cannot:
    the pipe (the process's stdout) stays open while it runs."""
    proc = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp",
                             "-noreset"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = proc.stdout.readline().decode().strip()
    if not number:
        stop(proc)
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


def stop(proc):
    """Ends it with SIGTERM: a server killed outright can leave its
    display's socket behind."""
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    proc.stdout.close()
