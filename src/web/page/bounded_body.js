// Reading what a server sends within a limit, for the page's own files, its board client and
// the board page, which zumbra-board serves with a copy of this file.

// A response's body, or null as soon as it is longer than `limit`: a server's word on the
// length is not trusted, and nothing past the limit is kept.
export async function bodyAtMost(response, limit) {
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
