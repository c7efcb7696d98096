// The VS Code extension: packaged as a .vsix by scripts/vsix.sh without the network, its
// contents, and its extension.js with the client library from the package, as the editor
// installs it, driving the real server over stdio: the command and arguments it spawns, the
// documents it sends, the findings it gets back, restarts and messages. The editor itself is
// not here (it cannot run on this machine): its API is the stand-in of vscode_stub.js, so what
// the editor does around the client is assumed, not tested: its language associations (the
// manifest's file names and extensions), reopening a document in another language, settings
// and the untrusted-folder rule, the YAML colouring of the grammar, and showing the findings.
// Needs VIRNQUEST (the program) and the npm packages of editors/vscode (npm ci, as the test
// command runs it).
'use strict';

const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('child_process');
const fs = require('fs');
const Module = require('module');
const os = require('os');
const path = require('path');
const { createEditor } = require('./vscode_stub');

const root = path.resolve(__dirname, '../..');
const sources = path.join(root, 'editors', 'vscode');
const server = process.env.VIRNQUEST;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'virn-vscode-'));
const unpacked = path.join(work, 'unpacked');
const installed = path.join(unpacked, 'extension');

// The editor whose API `require('vscode')` gives, one per test.
let editor = null;
const forwarder = new Proxy({}, { get: (target, key) => editor.vscode[key] });
const load = Module._load;
Module._load = function (request, ...rest) {
    return request === 'vscode' ? forwarder : load.call(this, request, ...rest);
};

// Every server the client starts, with what the client wrote to it.
const spawned = [];
const spawn = childProcess.spawn;
childProcess.spawn = function (command, args, options) {
    const child = spawn.call(this, command, args, options);
    const record = { command, args, options, child, sent: '' };
    record.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const write = child.stdin.write.bind(child.stdin);
    child.stdin.write = (chunk, ...rest) => {
        record.sent += chunk.toString();
        return write(chunk, ...rest);
    };
    spawned.push(record);
    spawnWaiters.splice(0).forEach((resolve) => resolve(record));
    return child;
};
const spawnWaiters = [];
const nextSpawn = () => new Promise((resolve) => spawnWaiters.push(resolve));

// The messages in what the client wrote, parsed.
function messages(record) {
    return record.sent.split(/Content-Length: \d+\r\n\r\n/).filter(Boolean).map((body) => JSON.parse(body));
}

function file(name, text) {
    const where = path.join(work, name);
    fs.writeFileSync(where, text);
    return where;
}

// A fresh extension.js of the package, as the editor loads it into a new window.
let extension = null;
function loadExtension() {
    const main = path.join(installed, 'extension.js');
    delete require.cache[main];
    extension = require(main);
    return extension;
}

// A test that failed half-way leaves no client and no server behind.
afterEach(async () => {
    if (extension)
        await extension.deactivate();
    extension = null;
    spawned.forEach((record) => record.child.exitCode === null && record.child.kill());
});

before(() => {
    // As the editor's extension host does, a promise that the client library leaves rejected
    // is logged, not fatal: a server killed while the client writes to it leaves some.
    process.removeAllListeners('unhandledRejection');
    process.on('unhandledRejection', (reason) => process.stderr.write(`left rejected: ${reason}\n`));
    assert.ok(server, 'VIRNQUEST names the program');
    const installedLock = path.join(sources, 'node_modules', '.package-lock.json');
    assert.ok(fs.existsSync(installedLock) &&
        fs.statSync(installedLock).mtimeMs >= fs.statSync(path.join(sources, 'package-lock.json')).mtimeMs,
        'the npm packages of editors/vscode are installed from its lock file: npm ci --prefix editors/vscode');
    const vsix = path.join(work, 'virn-quest.vsix');
    // Without a network, where a namespace can be made: packaging must not need one.
    const offline = childProcess.spawnSync('unshare', ['-rn', 'true']).status === 0;
    const [program, ...args] = [...(offline ? ['unshare', '-rn'] : []), 'bash', path.join(root, 'scripts', 'vsix.sh'), vsix];
    const packed = childProcess.spawnSync(program, args, { encoding: 'utf8' });
    assert.equal(packed.status, 0, packed.stdout + packed.stderr);
    const unzipped = childProcess.spawnSync('python3', ['-m', 'zipfile', '-e', vsix, unpacked], { encoding: 'utf8' });
    assert.equal(unzipped.status, 0, unzipped.stderr);
});

after(() => fs.rmSync(work, { recursive: true, force: true }));

// Every file under `folder`, relative to it.
function filesUnder(folder) {
    return fs.readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile())
        .map((entry) => path.relative(folder, path.join(entry.parentPath || entry.path, entry.name)));
}

test('the package holds the manifest, extension.js, the README and the client library alone', () => {
    assert.deepEqual(fs.readdirSync(unpacked).sort(), ['[Content_Types].xml', 'extension', 'extension.vsixmanifest']);
    assert.deepEqual(fs.readdirSync(installed).sort(), ['extension.js', 'language-configuration.json', 'node_modules', 'package.json', 'readme.md', 'syntaxes']);

    // node_modules holds exactly the packages that the extension needs at run time.
    const lock = JSON.parse(fs.readFileSync(path.join(sources, 'package-lock.json'), 'utf8'));
    const needed = Object.entries(lock.packages)
        .filter(([where, entry]) => where.startsWith('node_modules/') && !entry.dev)
        .map(([where]) => where).sort();
    assert.ok(needed.includes('node_modules/vscode-languageclient'));
    const packaged = fs.readdirSync(installed, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isDirectory())
        .map((entry) => path.relative(installed, path.join(entry.parentPath || entry.path, entry.name)))
        .filter((where) => /(^|\/)node_modules\/(@[^/]+\/)?[^@/][^/]*$/.test(where)).sort();
    assert.deepEqual(packaged, needed);
    assert.ok(fs.existsSync(path.join(installed, 'node_modules', 'vscode-languageclient', 'lib', 'node', 'main.js')));

    const stray = filesUnder(installed).filter((name) =>
        /(^|\/)(package-lock\.json|\.npmrc|\.vscodeignore)$|\.(vsix|d\.ts|map)$|(^|\/)tests?\//.test(name));
    assert.deepEqual(stray, []);
});

test('the manifest names the extension, the quest language and the two settings', () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8'));
    const version = /project\(Virn VERSION (\S+)/.exec(fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];
    assert.equal(manifest.name, 'virn-quest');
    assert.equal(manifest.publisher, 'virn');
    assert.equal(manifest.version, version);
    assert.match(manifest.displayName, /[А-Яа-яЁё]/);
    assert.match(manifest.description, /[А-Яа-яЁё]/);
    assert.match(manifest.engines.vscode, /^\^1\.\d+\.\d+$/);
    assert.equal(manifest.main, './extension.js');
    assert.deepEqual(manifest.activationEvents, ['onLanguage:virn-quest', 'onLanguage:yaml']);
    const [language] = manifest.contributes.languages;
    assert.equal(language.id, 'virn-quest');
    assert.deepEqual(language.filenames, ['quest.yaml']);
    assert.deepEqual(language.extensions, ['.quest.yaml']);
    // Every file that the manifest names is in the package; the quest is coloured as YAML.
    const named = [manifest.main, language.configuration, ...manifest.contributes.grammars.map((grammar) => grammar.path)];
    named.forEach((name) => assert.ok(fs.existsSync(path.join(installed, name)), name));
    const [grammar] = manifest.contributes.grammars;
    assert.equal(grammar.language, 'virn-quest');
    assert.deepEqual(JSON.parse(fs.readFileSync(path.join(installed, grammar.path), 'utf8')).patterns, [{ include: 'source.yaml' }]);
    const settings = manifest.contributes.configuration.properties;
    assert.equal(settings['virnquest.path'].default, 'virnquest');
    assert.equal(settings['virnquest.settleMs'].default, 300);
    // A folder that is not trusted cannot name the program that the extension runs.
    assert.deepEqual(manifest.capabilities.untrustedWorkspaces.restrictedConfigurations, ['virnquest.path']);

    const identity = /<Identity [^>]*>/.exec(fs.readFileSync(path.join(unpacked, 'extension.vsixmanifest'), 'utf8'))[0];
    assert.match(identity, /Id="virn-quest"/);
    assert.match(identity, new RegExp(`Version="${version.replace(/\./g, '\\.')}"`));
    assert.match(identity, /Publisher="virn"/);
});

function newEditor(settings) {
    const manifest = JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8'));
    editor = createEditor(manifest);
    Object.assign(editor.settings, settings);
    spawned.length = 0;
    return editor;
}

test('the server gets the quest documents alone, and the client shows its findings', { timeout: 60000 }, async () => {
    newEditor({ 'virnquest.path': server, 'virnquest.settleMs': 0 });
    const other = editor.open(file('ci.yaml', 'name: CI\non: push\njobs:\n  test:\n    runs-on: debian\n'));
    const quest = editor.open(file('quest.yaml', fs.readFileSync(path.join(__dirname, 'fixtures', 'client.yaml'), 'utf8')));
    loadExtension();
    extension.activate({ subscriptions: [] });

    const findings = await editor.diagnosticsOf(quest.uri);
    assert.equal(spawned.length, 1);
    assert.equal(spawned[0].command, server);
    assert.deepEqual(spawned[0].args, ['lsp']);
    assert.ok(!spawned[0].options || !spawned[0].options.shell, 'no shell between the client and the server');
    const finding = findings.find((item) => /99/.test(item.message));
    assert.ok(finding, JSON.stringify(findings));
    assert.equal(finding.range.start.line, 8);
    assert.equal(finding.severity, editor.vscode.DiagnosticSeverity.Error);

    // A YAML file that begins with the header of `new` or of `export` is a quest whatever its
    // name: the program writes both here.
    const run = (...args) => {
        const done = childProcess.spawnSync(server, args, { cwd: work, encoding: 'utf8' });
        assert.equal(done.status, 0, done.stderr);
    };
    run('new', 'мост.yaml');
    run('import', 'мост.yaml', '-o', 'мост.mdb');
    run('export', 'мост.mdb', '-o', 'правка.yaml');
    const written = ['мост.yaml', 'правка.yaml'].map((name) => editor.open(path.join(work, name)));
    await new Promise(setImmediate); // the stand-in changes a document's language at once
    for (const document of written) {
        assert.equal(editor.textDocuments.find((item) => item.fileName === document.fileName).languageId,
            'virn-quest', document.fileName);
        await editor.diagnosticsOf(document.uri);
    }

    const sent = messages(spawned[0]);
    const initialize = sent.find((message) => message.method === 'initialize');
    assert.deepEqual(initialize.params.initializationOptions, { settleMs: 0 });
    const openedUris = sent.filter((message) => message.method === 'textDocument/didOpen')
        .map((message) => message.params.textDocument.uri);
    assert.deepEqual(openedUris, [quest, ...written].map((document) => document.uri.toString()));
    assert.ok(!editor.diagnostics.has(other.uri.toString()), 'an ordinary YAML file gets no findings');
    assert.deepEqual(editor.messages, []);

    await extension.deactivate();
    assert.equal(await spawned[0].exited, 0);
});

test('a missing program is told in Russian, and the corrected setting starts the server', { timeout: 60000 }, async () => {
    // A relative path starts at the workspace's folder.
    newEditor({ 'virnquest.path': 'нет/virnquest', 'virnquest.settleMs': 0 });
    editor.vscode.workspace.workspaceFolders = [{ uri: editor.vscode.Uri.file(work), name: 'квест', index: 0 }];
    editor.open(file('ci.yaml', 'name: CI\n'));
    loadExtension().activate({ subscriptions: [] });
    assert.deepEqual(editor.messages, []); // should do nothing while no quest is open

    const quest = editor.open(file('quest.yaml', fs.readFileSync(path.join(__dirname, 'fixtures', 'client.yaml'), 'utf8')));
    assert.equal(spawned.length, 0);
    assert.equal(editor.messages.length, 1);
    assert.equal(editor.messages[0].kind, 'error');
    assert.ok(editor.messages[0].text.includes('«нет/virnquest»'), editor.messages[0].text);
    assert.ok(editor.messages[0].text.includes('«virnquest.path»'), editor.messages[0].text);

    fs.mkdirSync(path.join(work, 'bin'), { recursive: true });
    fs.symlinkSync(server, path.join(work, 'bin', 'virnquest'));
    const findings = editor.diagnosticsOf(quest.uri);
    editor.configure({ 'virnquest.path': 'bin/virnquest' });
    assert.ok((await findings).length > 0);
    assert.equal(spawned.length, 1);
    assert.equal(spawned[0].command, path.join(work, 'bin', 'virnquest'));
    assert.equal(editor.messages.length, 1);

    await extension.deactivate();
    assert.equal(await spawned[0].exited, 0);
});

test('a server that crashes is started again, and after five crashes in a row the author is told', { timeout: 60000 }, async () => {
    newEditor({ 'virnquest.path': server, 'virnquest.settleMs': 0 });
    const quest = editor.open(file('quest.yaml', fs.readFileSync(path.join(__dirname, 'fixtures', 'client.yaml'), 'utf8')));
    loadExtension().activate({ subscriptions: [] });
    await editor.diagnosticsOf(quest.uri);

    // Each restarted server gets the open quest again and sends its findings again.
    for (let crash = 1; crash <= 4; ++crash) {
        const again = editor.diagnosticsOf(quest.uri, { already: false });
        const restarted = nextSpawn();
        spawned[spawned.length - 1].child.kill('SIGKILL');
        assert.equal((await restarted).command, server);
        assert.ok((await again).length > 0);
    }
    assert.deepEqual(editor.messages, []);
    const told = editor.nextMessage();
    spawned[spawned.length - 1].child.kill('SIGKILL');
    const message = await told;
    assert.equal(message.kind, 'error');
    assert.match(message.text, /5 раз за 3 минуты/);
    assert.equal(spawned.length, 5);
    assert.deepEqual(editor.messages, [message]);
});
