#!/usr/bin/env python3
"""The monitoring side against the real Debian tools, each on loopback and
stopped again:

  metrics        `fenrowtool-cli info --prometheus` over the simulator's demo
                 fleet passes `promtool check metrics`, with the card
                 figures of 127.0.0.11; `fenrowtool-cli check` over the same
                 fleet is CRITICAL
  node-exporter  a real prometheus-node-exporter (textfile collector only,
                 on 127.0.0.1) serves that file; its scrape holds the card
                 figures of 127.0.0.11 and no scrape error
  rules          the example alerting rules pass `promtool check rules` and
                 their unit tests `promtool test rules`
  units          the packaged service and timer pass `systemd-analyze
                 verify`, and the service's exposure stays low

Usage: check_monitoring.py CASE SOURCE_DIR CLI CAMSIM
Exit status 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIPPED = 77
# The demo fleet's first camera: a mounted card, 1,024 of 7,456 MB used,
# Upload and Manual can save.
HOST = '127.0.0.11'
USED_BYTES = 1048576 * 1024
SIZE_BYTES = 7634944 * 1024


class Failure(Exception):
    pass


def need(program):
    path = shutil.which(program)
    if not path:
        print(f'SKIP: {program} is not installed (scripts/install-deps.sh monitoring)')
        sys.exit(SKIPPED)
    return path


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


class Child:
    """A process of the test's own, ended by its id."""

    def __init__(self, args, log_path):
        self.log_path = log_path
        self.log = open(log_path, 'w')
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def output(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()


def start_fleet(work, camsim):
    ready = os.path.join(work, 'ready')
    cameras = os.path.join(work, 'cameras.csv')
    fleet = Child([camsim, '--demo', '--base-port', '0', '--write-camera-file', cameras, '--ready-file', ready],
                  os.path.join(work, 'camsim.out'))
    deadline = time.monotonic() + 30
    while not (os.path.exists(ready) and os.path.getsize(ready) > 0):
        if fleet.process.poll() is not None or time.monotonic() > deadline:
            fleet.stop()
            raise Failure('the simulator did not start:\n' + fleet.output())
        time.sleep(0.05)
    return fleet, cameras


def port_of(cameras, host):
    with open(cameras) as f:
        for line in f:
            fields = line.strip().split(',')
            if fields[0] == host:
                return fields[3]
    raise Failure(f'{host} is not in the camera file')


def write_metrics(work, cli, camsim, metrics):
    fleet, cameras = start_fleet(work, camsim)
    try:
        # At once: each waits about 3 s for the fleet's slow camera.
        check_child = subprocess.Popen([cli, 'check', '--cameras', cameras], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
        info = run([cli, 'info', '--cameras', cameras, '--quiet', '--log', os.path.join(work, 'info.log'),
                    '--prometheus', metrics])
        out, err = check_child.communicate(timeout=120)
        check = subprocess.CompletedProcess(check_child.args, check_child.returncode, out, err)
    finally:
        fleet.stop()
    # The demo fleet fails some cameras on purpose.
    if info.returncode != 1:
        raise Failure(f'info exited {info.returncode}:\n{info.stdout}{info.stderr}')
    return port_of(cameras, HOST), check


def card_lines(port):
    labels = f'{{host="{HOST}",port="{port}"}}'
    return [f'fenrowtool_camera_up{labels} 1',
            f'fenrowtool_card_mounted{labels} 1',
            f'fenrowtool_card_used_bytes{labels} {USED_BYTES}',
            f'fenrowtool_card_size_bytes{labels} {SIZE_BYTES}',
            f'fenrowtool_card_mode_can_save{{host="{HOST}",mode="manual",port="{port}"}} 1']


def samples(text):
    """The samples of an exposition text: series (as written) to value."""
    values = {}
    for line in text.splitlines():
        if line and not line.startswith('#'):
            series, _, value = line.rpartition(' ')
            values[series] = float(value)
    return values


def expect_lines(text, lines, where):
    """Each line's sample is in text with the same value, however the
    writer spelled the number (node_exporter writes 1.073741824e+09)."""
    have = samples(text)
    missing = [line for line in lines if have.get(line.rpartition(' ')[0]) != float(line.rpartition(' ')[2])]
    if missing:
        raise Failure(f'{where} lacks:\n  ' + '\n  '.join(missing) + f'\n--- {where}:\n{text}')


def case_metrics(source, cli, camsim, work):
    promtool = need('promtool')
    metrics = os.path.join(work, 'fenrowtool.prom')
    port, check = write_metrics(work, cli, camsim, metrics)
    with open(metrics) as f:
        text = f.read()
    result = run([promtool, 'check', 'metrics'], input=text)
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        raise Failure(f'promtool check metrics: exit {result.returncode}\n{result.stdout}{result.stderr}')
    # The file writes the mode label after host and port.
    lines = card_lines(port)
    lines[-1] = f'fenrowtool_card_mode_can_save{{host="{HOST}",port="{port}",mode="manual"}} 1'
    expect_lines(text, lines, 'the metrics file')
    status = check.stdout.splitlines()[0] if check.stdout else ''
    if check.returncode != 2 or not status.startswith('FENROWTOOL CRITICAL - 11 cameras: '):
        raise Failure(f'check exited {check.returncode}:\n{check.stdout}{check.stderr}')
    used = f"'{HOST}:{port} used'={USED_BYTES}B;"
    if used not in status:
        raise Failure(f'no {used} in the status line: {status}')
    print(f'promtool check metrics: clean; check: {status[:60]}...')


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def scrape(url):
    with urllib.request.urlopen(url, timeout=5) as reply:
        return reply.read().decode()


def case_node_exporter(source, cli, camsim, work):
    exporter = need('prometheus-node-exporter')
    folder = os.path.join(work, 'textfile')
    os.mkdir(folder)
    port, _ = write_metrics(work, cli, camsim, os.path.join(folder, 'fenrowtool.prom'))

    # A port found free may be taken before the exporter binds it: try again.
    for attempt in range(3):
        listen = free_port()
        exporter_child = Child([exporter, f'--web.listen-address=127.0.0.1:{listen}',
                                '--collector.disable-defaults', '--collector.textfile',
                                f'--collector.textfile.directory={folder}'],
                               os.path.join(work, f'exporter-{attempt}.out'))
        try:
            deadline = time.monotonic() + 30
            text = None
            while text is None and exporter_child.process.poll() is None and time.monotonic() < deadline:
                try:
                    text = scrape(f'http://127.0.0.1:{listen}/metrics')
                except OSError:
                    time.sleep(0.1)
            if text is not None:
                expect_lines(text, card_lines(port) + ['node_textfile_scrape_error 0'], 'the scrape')
                print(f'node_exporter on 127.0.0.1:{listen} serves the card figures of {HOST}:{port}')
                return
            output = exporter_child.output()
        finally:
            exporter_child.stop()
        if 'address already in use' not in output:
            raise Failure('node_exporter did not serve:\n' + output)
    raise Failure('no free port for node_exporter')


def case_rules(source, cli, camsim, work):
    promtool = need('promtool')
    rules = os.path.join(source, 'docs', 'monitoring', 'fenrowtool-alerts.yml')
    result = run([promtool, 'check', 'rules', rules])
    if result.returncode != 0:
        raise Failure(f'promtool check rules:\n{result.stdout}{result.stderr}')
    tests = os.path.join(source, 'tests', 'monitoring', 'fenrowtool-alerts.test.yml')
    result = run([promtool, 'test', 'rules', tests])
    print(result.stdout + result.stderr)
    if result.returncode != 0:
        raise Failure('promtool test rules failed')


def case_units(source, cli, camsim, work):
    analyze = need('systemd-analyze')
    units = os.path.join(source, 'res', 'systemd')
    # The service as the package installs it, naming this build's tool.
    with open(os.path.join(units, 'fenrowtool-info.service.in')) as f:
        service = f.read().replace('@BINDIR@', os.path.dirname(os.path.abspath(cli)))
    if '@BINDIR@' in service:
        raise Failure('a placeholder is left in the service')
    with open(os.path.join(work, 'fenrowtool-info.service'), 'w') as f:
        f.write(service)
    shutil.copy(os.path.join(units, 'fenrowtool-info.timer'), work)
    result = run([analyze, 'verify', 'fenrowtool-info.service', 'fenrowtool-info.timer'], cwd=work)
    # verify names every problem on standard error, warnings included.
    if result.returncode != 0 or result.stderr.strip():
        raise Failure(f'systemd-analyze verify: exit {result.returncode}\n{result.stdout}{result.stderr}')
    result = run([analyze, 'security', '--offline=yes', '--threshold=20', 'fenrowtool-info.service'], cwd=work)
    if result.returncode != 0:
        raise Failure(f'the service is exposed more than 2.0:\n{result.stdout}{result.stderr}')
    print(result.stdout.strip().splitlines()[-1])


CASES = {
    'metrics': case_metrics,
    'node-exporter': case_node_exporter,
    'rules': case_rules,
    'units': case_units,
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, source, cli, camsim = sys.argv[1:]
    work = tempfile.mkdtemp(prefix='fenrow-monitoring-')
    try:
        CASES[case](source, cli, camsim, work)
    except Failure as failure:
        print(f'FAILED: {failure}', file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
