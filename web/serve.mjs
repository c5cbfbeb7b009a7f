// A static file server for the built site, on 127.0.0.1 only. Usage:
//   node web/serve.mjs SITE_DIR [PORT]     (PORT 0 or absent: 8000)
// Also imported by the browser tests, which read the log of every path it was asked for.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};

// Resolves with { server, port, log } once listening; `log` collects the requested paths.
export function serveSite(root, port = 0) {
  const base = path.resolve(root);
  const log = [];
  const server = http.createServer((request, response) => {
    log.push(request.url);
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(base, `.${urlPath.endsWith('/') ? `${urlPath}index.html` : urlPath}`);
    if (request.method !== 'GET' || !file.startsWith(base + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, port: server.address().port, log }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, port] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('usage: node serve.mjs SITE_DIR [PORT] (SITE_DIR holds index.html; build it with the web preset)');
    process.exit(2);
  }
  const { port: actual } = await serveSite(root, Number(port || 8000));
  console.log(`Draveth's web page: http://127.0.0.1:${actual}/  (Ctrl+C stops the server)`);
}
