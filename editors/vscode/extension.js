// The client of `virnquest lsp` for the quest text form. It serves the documents of the
// language virn-quest (quest.yaml, *.quest.yaml, and any YAML file whose first line is the
// header that `virnquest new` and `virnquest export` write), so that the YAML files of other
// projects never reach the server; of those, files and untitled documents (not, say, the
// older side of a diff). The server starts with the first quest document.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const vscode = require('vscode');
const { CloseAction, ErrorAction, LanguageClient } = require('vscode-languageclient/node');

const kLanguage = 'virn-quest';
const kHeader = new RegExp(require('./package.json').contributes.languages[0].firstLine);

let client = null; // the running client, once a quest document asked for it
let wanted = false; // a quest document has been open, so the server should run
let restarting = Promise.resolve(); // restarts after changes of the settings, one at a time

// The program that `virnquest.path` names: a path (a leading ~ is the home folder, a relative
// one starts at the first folder of the workspace) or a name looked up in PATH as spawning it
// does; null when there is none.
function findProgram(name) {
    const folders = vscode.workspace.workspaceFolders;
    let program = name.startsWith('~/') ? path.join(os.homedir(), name.slice(2)) : name;
    if (program.includes('/') && !path.isAbsolute(program))
        program = path.resolve(folders && folders.length ? folders[0].uri.fsPath : os.homedir(), program);
    const candidates = program.includes('/')
        ? [program]
        : (process.env.PATH || '').split(path.delimiter).filter(Boolean).map((dir) => path.join(dir, program));
    return candidates.some((file) => {
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return fs.statSync(file).isFile();
        } catch {
            return false;
        }
    }) ? program : null;
}

// As the library's own handler, a server that ends unasked is started again, up to four times
// in three minutes; but the author is told in Russian.
function crashHandler(command) {
    const crashes = [];
    return {
        error: (error, message, count) => ({
            action: count && count <= 3 ? ErrorAction.Continue : ErrorAction.Shutdown, handled: true }),
        closed() {
            const now = Date.now();
            crashes.push(now);
            while (crashes[0] < now - 3 * 60 * 1000)
                crashes.shift();
            if (crashes.length <= 4)
                return { action: CloseAction.Restart, handled: true };
            vscode.window.showErrorMessage(
                `Квесты Virn: языковой сервер «${command} lsp» завершился аварийно 5 раз за 3 минуты ` +
                    'и больше не запускается. Подробности — в панели «Вывод», канал «Квесты Virn».');
            return { action: CloseAction.DoNotRestart, handled: true };
        },
    };
}

function start() {
    const settings = vscode.workspace.getConfiguration('virnquest');
    const name = settings.get('path') || 'virnquest';
    const command = findProgram(name);
    if (!command) {
        vscode.window.showErrorMessage(
            `Квесты Virn: программа «${name}» не найдена. Установите пакет virn или укажите ` +
                'путь к virnquest в настройке «virnquest.path».');
        return;
    }
    // Spawned with an argument list, never through a shell; the messages go over its standard
    // input and output. A `transport` here would add an argument `--stdio` that it refuses.
    client = new LanguageClient('virnquest', 'Квесты Virn', { command, args: ['lsp'] },
        {
            documentSelector: [{ scheme: 'file', language: kLanguage }, { scheme: 'untitled', language: kLanguage }],
            initializationOptions: { settleMs: settings.get('settleMs') },
            errorHandler: crashHandler(command),
        });
    const started = client;
    started.start().catch((error) => {
        if (client === started)
            client = null;
        vscode.window.showErrorMessage(
            `Квесты Virn: языковой сервер «${command} lsp» не запустился: ${error.message}`);
    });
}

async function stop() {
    const running = client;
    client = null;
    if (running)
        await running.stop().catch(() => {});
}

// A YAML document that begins with the text form's header is a quest whatever its name.
function follow(document) {
    if (document.languageId === 'yaml' && kHeader.test(document.lineAt(0).text)) {
        // A document closed meanwhile keeps its language.
        Promise.resolve(vscode.languages.setTextDocumentLanguage(document, kLanguage)).catch(() => {});
        return;
    }
    if (document.languageId === kLanguage && !wanted) {
        wanted = true;
        start();
    }
}

function activate(context) {
    vscode.workspace.textDocuments.forEach(follow);
    context.subscriptions.push(
        vscode.workspace.onDidOpenTextDocument(follow),
        vscode.workspace.onDidChangeConfiguration((event) => {
            if (wanted && event.affectsConfiguration('virnquest'))
                restarting = restarting.then(stop).then(start);
        }),
        { dispose: stop });
}

function deactivate() {
    return stop();
}

module.exports = { activate, deactivate };
