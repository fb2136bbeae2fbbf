# Seeks mpv through its JSON IPC; the latency of a seek is the time from the
# command to mpv's "playback-restart" event (the first frame at the new place).
# Usage: mpv_seeks.py RECORDING exact|keyframes FRACTIONS WORK_DIR [GEOMETRY] [PAUSE_S]
# FRACTIONS: comma-separated, or a count N for N fractions spread over the
# recording as the viewer's benchmark spreads them. Prints JSON: median, worst, list.
import json, os, socket, subprocess, sys, time
recording, mode, seeks, work = sys.argv[1:5]
geometry = sys.argv[5] if len(sys.argv) > 5 else "1280x720"
pause = float(sys.argv[6]) if len(sys.argv) > 6 else 1.0
if "," in seeks or "." in seeks:
    fractions = [float(f) for f in seeks.split(",")]
else:
    fractions = [0.05 + 0.9 * ((k * 37) % 100) / 100 for k in range(int(seeks))]
sock = f"{work}/mpv-{mode}-{os.getpid()}.sock"
mpv = subprocess.Popen(["mpv", "--no-config", "--ao=null", "--vo=x11", f"--geometry={geometry}", "--keep-open=yes",
                        "--really-quiet", f"--input-ipc-server={sock}", recording])
for _ in range(400):
    if os.path.exists(sock):
        break
    time.sleep(0.05)
s = socket.socket(socket.AF_UNIX)
s.connect(sock)
f = s.makefile("rw")
def wait_event(name):
    s.settimeout(20)
    while json.loads(f.readline()).get("event") != name:
        pass
wait_event("playback-restart")
time.sleep(1.0)
latencies = []
for fraction in fractions:
    start = time.monotonic()
    f.write(json.dumps({"command": ["seek", fraction * 100, f"absolute-percent+{mode}"]}) + "\n")
    f.flush()
    wait_event("playback-restart")
    latencies.append((time.monotonic() - start) * 1000)
    time.sleep(pause)
f.write(json.dumps({"command": ["quit"]}) + "\n")
f.flush()
mpv.wait(20)
ordered = sorted(latencies)
n = len(ordered)
median = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2
print(json.dumps({"median": median, "worst": ordered[-1], "list": [round(v, 1) for v in latencies]}))
