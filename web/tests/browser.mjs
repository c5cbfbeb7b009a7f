// Debian's headless chromium for the page's tests, benchmark and profiles: an empty profile of
// its own in `work`, and none of its own network traffic (background networking, component
// updates and sync off: this machine's closed network refuses them). `extraArgs` go last.
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function launchChromium(work, extraArgs = []) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(work, 'profile'),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-dev-shm-usage', ...extraArgs],
  });
}
