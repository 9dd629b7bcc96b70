"""What the board's TLS test puts in front of a real zumbra-board: certificates of an authority
of its own, made with the openssl command, and a private instance of Debian's nginx on free
ports of 127.0.0.1, configured from the example site the zumbra-board package ships, with
only its addresses, ports and paths changed."""
import base64
import hashlib
import os
import shutil
import socket
import ssl
import subprocess

from board_process import free_port, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "../../debian/examples/nginx-site.conf")


def nginx_program():
    """Debian's nginx, or None when it is not installed."""
    for program in (shutil.which("nginx"), "/usr/sbin/nginx"):
        if program and os.access(program, os.X_OK):
            return program
    return None


def openssl(*args):
    result = subprocess.run(["openssl", *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"openssl {args[0]} failed:\n{result.stderr}")
    return result.stdout


class Authority:
    """A certificate authority of the test's own in `folder`, which signs server certificates
    for 127.0.0.1 and localhost. P-256 keys: quick to make, and what certbot makes today."""

    def __init__(self, folder, name):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.key = os.path.join(folder, "authority.key")
        self.certificate = os.path.join(folder, "authority.pem")
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", self.key, "-out", self.certificate, "-days", "2",
                "-subj", f"/CN={name}", "-addext", "basicConstraints=critical,CA:true",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def sign_server(self):
        """A server certificate with 127.0.0.1 and localhost in its subjectAltName, as the
        chain nginx serves (the server's certificate, then the authority's, as certbot's
        fullchain.pem has them) and its key."""
        key = os.path.join(self.folder, "server.key")
        request = os.path.join(self.folder, "server.csr")
        extensions = os.path.join(self.folder, "server.ext")
        certificate = os.path.join(self.folder, "server.pem")
        chain = os.path.join(self.folder, "fullchain.pem")
        with open(extensions, "w") as f:
            f.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n"
                    "basicConstraints = critical, CA:false\n"
                    "keyUsage = critical, digitalSignature\n"
                    "extendedKeyUsage = serverAuth\n")
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1")
        openssl("x509", "-req", "-in", request, "-CA", self.certificate, "-CAkey", self.key,
                "-CAcreateserial", "-out", certificate, "-days", "2", "-extfile", extensions)
        with open(chain, "w") as out:
            for part in (certificate, self.certificate):
                with open(part) as f:
                    out.write(f.read())
        return chain, key

    def client_context(self):
        """A TLS client that trusts this authority alone and checks the server's name."""
        return ssl.create_default_context(cafile=self.certificate)


def spki_hash(certificate):
    """The base64 SHA-256 of the first certificate's public key (its SubjectPublicKeyInfo),
    which Chromium's --ignore-certificate-errors-spki-list takes."""
    pem = openssl("x509", "-in", certificate, "-pubkey", "-noout")
    der = base64.b64decode("".join(line for line in pem.splitlines() if "-----" not in line))
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def site_from_example(example, tls_port, plain_port, board_port, chain, key, site):
    """The shipped example with what the operator fills in filled in for this machine: each
    change must find exactly the text it changes, so the test never quietly runs a site the
    example no longer is."""
    changes = [
        ("    listen [::]:443 ssl http2;\n", ""),  # loopback only, and no IPv6 needed
        ("    listen [::]:80;\n", ""),
        ("listen 443 ssl http2;", f"listen 127.0.0.1:{tls_port} ssl http2;"),
        ("listen 80;", f"listen 127.0.0.1:{plain_port};"),
        # A port other than 443 has to be named in the address sent to.
        ("https://$host$request_uri", f"https://$host:{tls_port}$request_uri"),
        ("/etc/letsencrypt/live/board.example.org/fullchain.pem", chain),
        ("/etc/letsencrypt/live/board.example.org/privkey.pem", key),
        ("/usr/share/zumbra-board/site", os.path.abspath(site)),
        ("server 127.0.0.1:8080;", f"server 127.0.0.1:{board_port};"),
    ]
    for before, after in changes:
        if example.count(before) != 1:
            raise AssertionError(f"the example site holds {before.strip()!r} "
                                 f"{example.count(before)} times, not once")
        example = example.replace(before, after)
    return example


# Around the site, what Debian's /etc/nginx/nginx.conf has in its http block (its weaker
# ssl_protocols among it, which the site must override), with everything nginx writes kept in
# the test's folder. One process, as whoever runs the test: no worker user to switch to.
MAIN_CONFIG = """daemon off;
master_process off;
pid {folder}/nginx.pid;
error_log {folder}/error.log info;
events {{
    worker_connections 256;
}}
http {{
    sendfile on;
    tcp_nopush on;
    types_hash_max_size 2048;
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    ssl_protocols TLSv1 TLSv1.1 TLSv1.2 TLSv1.3;
    ssl_prefer_server_ciphers on;
    gzip on;
    access_log {folder}/access.log;
    client_body_temp_path {folder}/body;
    proxy_temp_path {folder}/proxy;
    fastcgi_temp_path {folder}/fastcgi;
    uwsgi_temp_path {folder}/uwsgi;
    scgi_temp_path {folder}/scgi;
    include {folder}/site.conf;
}}
"""


class PrivateNginx:
    """nginx serving the example site on two free ports of 127.0.0.1 (`tls_port`,
    `plain_port`) in front of the board on `board_port`."""

    def __init__(self, folder, board_port, chain, key, site):
        self.folder = os.path.join(folder, "nginx")
        os.makedirs(self.folder)
        self.tls_port, self.plain_port = free_port(), free_port()
        with open(EXAMPLE) as f:
            example = f.read()
        with open(os.path.join(self.folder, "site.conf"), "w") as f:
            f.write(site_from_example(example, self.tls_port, self.plain_port, board_port,
                                      chain, key, site))
        config = os.path.join(self.folder, "nginx.conf")
        with open(config, "w") as f:
            f.write(MAIN_CONFIG.format(folder=self.folder))
        self.log_path = os.path.join(self.folder, "error.log")
        with open(os.path.join(self.folder, "stderr.log"), "w") as log:
            self.process = subprocess.Popen([nginx_program(), "-p", self.folder, "-c", config],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            wait_for(self.listening, 30, f"nginx ({self.folder}) listens")
        except AssertionError:
            self.stop()
            raise

    def listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"nginx stopped with {self.process.returncode}:\n" + self.log())
        try:
            with socket.create_connection(("127.0.0.1", self.tls_port), timeout=1):
                pass
            with socket.create_connection(("127.0.0.1", self.plain_port), timeout=1):
                return True
        except OSError:
            return False

    def log(self):
        text = ""
        for name in ("stderr.log", "error.log"):
            path = os.path.join(self.folder, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += f.read()[-3000:]
        return text

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
