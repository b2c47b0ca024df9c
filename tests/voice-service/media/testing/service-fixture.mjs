// A plain-HTTP server on loopback with only the media side mounted, for the media tests.
import http from 'node:http';
import { createMediaService } from '../media-service.mjs';
import { createTokenRegistry } from '../tokens.mjs';

export async function startMediaFixture(options = {}) {
  const tokens = createTokenRegistry();
  const logLines = [];
  const media = createMediaService({ tokens, log: (line) => logLines.push(line), ...options });
  const server = http.createServer((req, res) => {
    if (!media.handleRequest(req, res)) res.writeHead(404, { Connection: 'close' }).end('not found');
  });
  server.on('upgrade', (req, socket, head) => {
    if (!media.handleUpgrade(req, socket, head)) socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    tokens,
    media,
    logLines,
    httpUrl: `http://127.0.0.1:${port}`,
    wsUrl: `ws://127.0.0.1:${port}`,
    async stop() {
      media.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
