"""zumbra-board behind Debian's nginx over TLS, nginx configured from the example site the
package ships: plain HTTP only sends to HTTPS, only TLS 1.2 and 1.3 with forward-secret AEAD
suites are spoken, over HTTP/2; nginx serves the game page itself as the board would, passes
the board's own paths to it (the figures to the machine alone) and refuses a body over the
board's limit in the board's words; the board counts its rate limits by each client's own
address behind it; and the page in Chromium and the window each send a game over HTTPS that
then stands on the board, the window only once it trusts the board's authority."""
import http.client
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../web"))
from board_server import Answer, BoardServer  # noqa: E402
from tls_front import Authority, PrivateNginx, nginx_program, spki_hash  # noqa: E402

SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
WINDOW = os.environ.get("ZUMBRA_TLS_WINDOW",
                        os.path.join(HERE, "../../build/bin/app_board_tls_window"))
HSTS = "max-age=63072000"
MiB = 1 << 20


class Front:
    """The board, nginx in front of it and the test's authorities, for the whole module."""


def setUpModule():
    if nginx_program() is None:
        raise unittest.SkipTest("nginx is not installed (scripts/install-deps installs it)")
    Front.folder = tempfile.mkdtemp(prefix="zumbra-tls-")
    unittest.addModuleCleanup(shutil.rmtree, Front.folder, ignore_errors=True)
    Front.authority = Authority(os.path.join(Front.folder, "authority"), "Zumbra test authority")
    Front.other = Authority(os.path.join(Front.folder, "other"), "Another authority")
    Front.chain, key = Front.authority.sign_server()
    # As the package's unit runs it, told that nginx on 127.0.0.1 is its proxy.
    Front.board = BoardServer(extra=["--trusted-proxies", "127.0.0.1"], site=SITE)
    unittest.addModuleCleanup(Front.board.stop)
    Front.nginx = PrivateNginx(Front.folder, Front.board.port, Front.chain, key, SITE)
    unittest.addModuleCleanup(Front.nginx.stop)
    Front.url = f"https://127.0.0.1:{Front.nginx.tls_port}"


def https(method, path, body=None, headers=None, source=None):
    """One request to nginx over TLS, trusting the test's authority, from loopback address
    `source` (127.0.0.1 when None)."""
    connection = http.client.HTTPSConnection(
        "127.0.0.1", Front.nginx.tls_port, timeout=30,
        context=Front.authority.client_context(),
        source_address=(source, 0) if source else None)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        return Answer(connection.getresponse())
    finally:
        connection.close()


def handshake(version, ciphers):
    """The TLS version and cipher nginx agrees to with a client offering only these, and the
    application protocol chosen from h2 and http/1.1; or the alert nginx refused with."""
    context = Front.authority.client_context()
    with warnings.catch_warnings():  # the old versions are offered to be refused
        warnings.simplefilter("ignore", DeprecationWarning)
        context.minimum_version = context.maximum_version = version
    context.set_ciphers(ciphers)
    context.set_alpn_protocols(["h2", "http/1.1"])
    try:
        with socket.create_connection(("127.0.0.1", Front.nginx.tls_port), timeout=10) as raw, \
                context.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
            return tls.version(), tls.cipher()[0], tls.selected_alpn_protocol()
    except ssl.SSLError as refusal:
        return refusal.reason


class TheExampleSiteTest(unittest.TestCase):
    def test_plain_http_only_sends_to_https(self):
        for path in ["/", "/board", "/api/v1/boards/all-time?offset=0&limit=2"]:
            with self.subTest(path=path):
                connection = http.client.HTTPConnection("127.0.0.1", Front.nginx.plain_port,
                                                        timeout=10)
                try:
                    connection.request("POST" if path.startswith("/api") else "GET", path)
                    answer = Answer(connection.getresponse())
                finally:
                    connection.close()
                self.assertEqual(answer.status, 301)
                self.assertEqual(answer.headers["location"], Front.url + path)
                # No board answer over plain HTTP: its API is never spoken there.
                self.assertNotIn(b"{", answer.body)

    def test_only_modern_tls_is_spoken_over_http2(self):
        v = ssl.TLSVersion
        cases = [  # the version and cipher suites offered, what nginx answers
            (v.TLSv1_1, "ALL:@SECLEVEL=0", "TLSV1_ALERT_PROTOCOL_VERSION"),
            (v.TLSv1_2, "ECDHE-ECDSA-AES128-SHA:@SECLEVEL=0", "SSLV3_ALERT_HANDSHAKE_FAILURE"),
            (v.TLSv1_2, "ECDHE-ECDSA-AES128-SHA256", "SSLV3_ALERT_HANDSHAKE_FAILURE"),
            (v.TLSv1_2, "ECDHE-ECDSA-AES128-GCM-SHA256",
             ("TLSv1.2", "ECDHE-ECDSA-AES128-GCM-SHA256", "h2")),
            (v.TLSv1_2, "ECDHE-ECDSA-CHACHA20-POLY1305",
             ("TLSv1.2", "ECDHE-ECDSA-CHACHA20-POLY1305", "h2")),
            (v.TLSv1_3, "DEFAULT", ("TLSv1.3", "TLS_AES_256_GCM_SHA384", "h2")),
        ]
        for version, ciphers, expected in cases:
            with self.subTest(version=version.name, ciphers=ciphers):
                self.assertEqual(handshake(version, ciphers), expected)

    def test_nginx_serves_the_page_itself_as_the_board_would(self):
        paths = ["/"] + sorted(
            "/" + os.path.relpath(os.path.join(top, name), SITE)
            for top, _, names in os.walk(SITE) for name in names)
        self.assertIn("/zumbra-core.wasm", paths)
        for path in paths:
            with self.subTest(path=path):
                served = https("GET", path)
                self.assertEqual(served.status, 200)
                with open(os.path.join(SITE, "index.html" if path == "/" else path[1:]),
                          "rb") as f:
                    self.assertEqual(served.body, f.read())
                self.assertEqual(served.headers.get("strict-transport-security"), HSTS)
                self.assertEqual(served.headers.get("x-content-type-options"), "nosniff")
                self.assertEqual(served.headers.get("referrer-policy"), "no-referrer")
                self.assertNotRegex(Front.board.log_text(), f"GET {re.escape(path)} ")
                # The board's own answer for the same file, asked of it directly.
                board = Front.board.request("GET", path)
                self.assertEqual(served.headers["content-type"].replace(" ", "").lower(),
                                 board.headers["content-type"].replace(" ", "").lower())
                for name in ("content-security-policy", "x-frame-options"):
                    self.assertEqual(served.headers.get(name), board.headers[name], name)
        # The largest file goes compressed to a browser that takes it so.
        compressed = https("GET", "/zumbra-core.wasm", headers={"Accept-Encoding": "gzip"})
        self.assertEqual(compressed.headers.get("content-encoding"), "gzip")

    def test_the_boards_own_paths_reach_it_and_its_figures_only_the_machine(self):
        world = "127.0.7.7"  # to nginx's allow list, any address but 127.0.0.1 is the world
        cases = [  # path, from, status, what the body begins with
            ("/api/v1/boards", None, 200, b'{"boards":'),
            ("/api/v1/boards/nonsense", world, 404, b'{"error":'),
            ("/board", world, 200, b"<!DOCTYPE html>"),
            ("/board/board.js", world, 200, b""),
            ("/healthz", world, 200, b"ok"),
            ("/metrics", None, 200, b"# HELP"),
            ("/metrics", world, 403, b"<html>"),
        ]
        for path, source, status, start in cases:
            with self.subTest(path=path, source=source):
                answer = https("GET", path, source=source)
                self.assertEqual(answer.status, status)
                self.assertTrue(answer.body.startswith(start), answer.body[:80])
                self.assertEqual(answer.headers.get("strict-transport-security"), HSTS)
        policy = https("GET", "/board").headers.get("content-security-policy", "")
        self.assertIn("script-src 'self'", policy)

    def test_a_body_over_the_limit_is_refused_in_the_boards_words(self):
        headers = {"Content-Type": "text/plain"}
        too_large = b"x" * (MiB + 1)
        direct = Front.board.request("POST", "/api/v1/submissions", too_large, headers)
        self.assertEqual(direct.status, 413)
        cases = [  # size, whether nginx refuses it itself
            (MiB, False), (MiB + 1, True), (4 * MiB, True),
        ]
        for size, refused in cases:
            with self.subTest(size=size):
                answer = https("POST", "/api/v1/submissions", b"x" * size, headers)
                if refused:
                    self.assertEqual((answer.status, answer.headers.get("content-type")),
                                     (413, "application/json"))
                    self.assertEqual(answer.json(), direct.json())
                else:  # the board's own answer: no player named
                    self.assertEqual(answer.status, 401, answer.body[:200])


class RateLimitBehindNginxTest(unittest.TestCase):
    def test_each_client_behind_nginx_has_a_limit_of_its_own(self):
        def new_player(source, headers=None):
            return https("POST", "/api/v1/players", b'{"name": "Crowd"}',
                         {"Content-Type": "application/json", **(headers or {})}, source)

        first, second = "127.0.8.1", "127.0.8.2"
        made = 0
        while (answer := new_player(first)).status == 201:
            made += 1
            self.assertLess(made, 200, "no rate limit on new players")
        self.assertEqual(answer.status, 429, answer.body)
        self.assertGreater(made, 0)
        self.assertIn("retry-after", answer.headers)
        # A client naming another address itself is not believed: nginx says who it is.
        self.assertEqual(new_player(first, {"X-Forwarded-For": "127.0.8.99"}).status, 429)
        self.assertEqual(new_player(second).status, 201)


class PageOverHttpsTest(unittest.TestCase):
    def test_a_game_played_in_the_page_stands_on_the_board(self):
        from page_driver import close_game_over, wait_for
        from test_board_page import PLAY_TO_END
        from test_board_real import PageOnTheBoard

        # Chromium trusts the board's certificate, and only it, by its key's hash.
        page = PageOnTheBoard(Front.url + "/",
                              [f"--ignore-certificate-errors-spki-list={spki_hash(Front.chain)}"])
        self.addCleanup(page.quit)
        page.open()
        self.assertEqual(page.js("return [window.isSecureContext, performance"
                                 ".getEntriesByType('navigation')[0].nextHopProtocol]"),
                         [True, "h2"])
        page.opt_in("Page player")
        page.js("zumbra.command('New')")
        page.js(PLAY_TO_END)
        score = int(page.element("pnlScore").text.split(":")[1])
        close_game_over(page.driver)
        wait_for(lambda: page.status().startswith("Accepted"), timeout=30)
        self.assertTrue(page.status().startswith(f"Accepted: {score}, "), page.status())
        entries = https("GET", "/api/v1/boards/all-time").json()["entries"]
        self.assertIn(("Page player", score), [(e["name"], e["score"]) for e in entries])

        page.driver.get(Front.url + "/board")
        wait_for(lambda: "Page player" in page.js(
            "return [...document.querySelectorAll('#Rows td.name')].map((td) => td.textContent)"))


class WindowOverHttpsTest(unittest.TestCase):
    def test_the_window_sends_once_it_trusts_the_boards_authority(self):
        self.assertTrue(os.access(WINDOW, os.X_OK), f"{WINDOW} is not built")
        sent_before = Front.board.log_text().count("POST /api/v1/submissions 202 ")
        window = subprocess.run(
            [WINDOW], capture_output=True, text=True, timeout=300,
            env={**os.environ, "ZUMBRA_TLS_BOARD": Front.url,
                 "ZUMBRA_TLS_CA": Front.authority.certificate,
                 "ZUMBRA_TLS_OTHER_CA": Front.other.certificate,
                 "QT_QPA_PLATFORM": "xcb", "SDL_AUDIODRIVER": "dummy"})
        if window.stdout.startswith("SKIP   : "):
            self.skipTest(window.stdout.strip())
        self.assertEqual(window.returncode, 0, window.stdout + window.stderr)
        shown = int(re.search(r"^window score (\d+)$", window.stdout, re.M)[1])
        # The two games that waited while the certificate was not trusted, and the last.
        self.assertEqual(Front.board.log_text().count("POST /api/v1/submissions 202 ")
                         - sent_before, 3)
        entries = https("GET", "/api/v1/boards/all-time").json()["entries"]
        best = [e["score"] for e in entries if e["name"] == "Window player"]
        self.assertEqual(len(best), 1)
        self.assertGreaterEqual(best[0], shown)


if __name__ == "__main__":
    unittest.main(verbosity=2)
