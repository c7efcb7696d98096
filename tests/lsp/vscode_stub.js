// A stand-in for the `vscode` module, enough for the extension and for the real
// vscode-languageclient to start a server, sync documents and take its diagnostics. It stands
// for the editor only: documents are files given a language as the editor's associations
// would give it (the manifest's file names and extensions, else YAML), settings are a plain
// table, and every provider that the client registers is accepted and left unused.
'use strict';

const fs = require('fs');
const path = require('path');
const url = require('url');

class Disposable {
    constructor(callOnDispose) {
        this.callOnDispose = callOnDispose;
    }
    static from(...items) {
        return new Disposable(() => items.forEach((item) => item && item.dispose && item.dispose()));
    }
    dispose() {
        if (this.callOnDispose)
            this.callOnDispose();
        this.callOnDispose = null;
    }
}

class EventEmitter {
    constructor() {
        this.listeners = new Set();
        this.event = (listener, thisArg, disposables) => {
            const bound = listener.bind(thisArg);
            this.listeners.add(bound);
            const disposable = new Disposable(() => this.listeners.delete(bound));
            if (Array.isArray(disposables))
                disposables.push(disposable);
            return disposable;
        };
    }
    fire(value) {
        [...this.listeners].forEach((listener) => listener(value));
    }
    dispose() {
        this.listeners.clear();
    }
}

class Uri {
    constructor(scheme, fsPath) {
        this.scheme = scheme;
        this.fsPath = fsPath;
        this.path = fsPath;
    }
    static file(fsPath) {
        return new Uri('file', fsPath);
    }
    static parse(text) {
        return new Uri('file', url.fileURLToPath(text));
    }
    toString() {
        return url.pathToFileURL(this.fsPath).href;
    }
    toJSON() {
        return this.toString();
    }
}

class Position {
    constructor(line, character) {
        this.line = line;
        this.character = character;
    }
}

class Range {
    constructor(a, b, c, d) {
        [this.start, this.end] = a instanceof Position ? [a, b] : [new Position(a, b), new Position(c, d)];
    }
}

class Diagnostic {
    constructor(range, message, severity) {
        Object.assign(this, { range, message, severity });
    }
}

class CancellationTokenSource {
    constructor() {
        const emitter = new EventEmitter();
        this.token = { isCancellationRequested: false, onCancellationRequested: emitter.event };
        this.cancel = () => {
            this.token.isCancellationRequested = true;
            emitter.fire();
        };
        this.dispose = () => emitter.dispose();
    }
}

class TextDocument {
    constructor(fsPath, languageId) {
        this.uri = Uri.file(fsPath);
        this.fileName = fsPath;
        this.languageId = languageId;
        this.version = 1;
        this.isClosed = false;
        this.isDirty = false;
        this.isUntitled = false;
        this.eol = 1;
        this.text = fs.readFileSync(fsPath, 'utf8');
    }
    get lineCount() {
        return this.text.split('\n').length;
    }
    lineAt(line) {
        return { text: this.text.split('\n')[typeof line === 'number' ? line : line.line] };
    }
    getText() {
        return this.text;
    }
}

// Any other name of the API: a class that keeps what it was made with; its statics are numbers.
function generic(name) {
    const made = class {
        constructor(...args) {
            this.args = args;
        }
    };
    Object.defineProperty(made, 'name', { value: name });
    return new Proxy(made, { get: (target, key) => (key in target ? target[key] : 1) });
}

// A namespace whose functions the test did not write: register* and on* give a disposable.
function namespace(known) {
    return new Proxy(known, {
        get(target, key) {
            if (key in target)
                return target[key];
            if (typeof key === 'string' && (key.startsWith('register') || key.startsWith('on')))
                return () => new Disposable();
            return undefined;
        },
    });
}

function createEditor(manifest) {
    const language = manifest.contributes.languages[0];
    const opened = new EventEmitter();
    const closed = new EventEmitter();
    const configurationChanged = new EventEmitter();
    const settings = {};
    const messages = [];
    const diagnostics = new Map(); // uri text to the last diagnostics set for it
    const diagnosticsSet = new EventEmitter();
    const textDocuments = [];

    // The language that the editor's associations give a file.
    function languageOf(fsPath) {
        const name = path.basename(fsPath);
        if (language.filenames.includes(name) || language.extensions.some((end) => name.endsWith(end)))
            return language.id;
        return /\.ya?ml$/.test(name) ? 'yaml' : 'plaintext';
    }

    const shown = new EventEmitter();
    function show(kind, text) {
        messages.push({ kind, text });
        shown.fire();
    }

    function openDocument(document) {
        textDocuments.push(document);
        opened.fire(document);
        return document;
    }

    function closeDocument(document) {
        textDocuments.splice(textDocuments.indexOf(document), 1);
        document.isClosed = true;
        closed.fire(document);
    }

    const vscode = {
        version: '1.82.0',
        Disposable,
        EventEmitter,
        Uri,
        Position,
        Range,
        Diagnostic,
        DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2, Hint: 3 },
        DiagnosticTag: { Unnecessary: 1, Deprecated: 2 },
        CancellationTokenSource,
        CancellationError: class CancellationError extends Error {},
        ProgressLocation: { SourceControl: 1, Window: 10, Notification: 15 },
        env: { appName: 'stub', language: 'ru', machineId: 'stub', openExternal: async () => true },
        commands: namespace({
            registerCommand: () => new Disposable(),
            executeCommand: async () => undefined,
        }),
        workspace: namespace({
            textDocuments,
            workspaceFolders: undefined,
            onDidOpenTextDocument: opened.event,
            onDidCloseTextDocument: closed.event,
            onDidChangeConfiguration: configurationChanged.event,
            getConfiguration(section) {
                const prefix = section ? `${section}.` : '';
                return {
                    get: (key, fallback) => (prefix + key in settings ? settings[prefix + key] : fallback),
                    has: (key) => prefix + key in settings,
                    inspect: () => undefined,
                    update: async () => undefined,
                };
            },
        }),
        window: namespace({
            activeTextEditor: undefined,
            visibleTextEditors: [],
            tabGroups: { all: [], onDidChangeTabs: () => new Disposable(), onDidChangeTabGroups: () => new Disposable() },
            // What the client logs, the server's standard error among it, goes to the test's own.
            createOutputChannel(name) {
                const log = (...parts) => process.stderr.write(`${name}: ${parts.join(' ')}\n`);
                const ignore = () => {};
                return { name, append: log, appendLine: log, replace: ignore, clear: ignore, show: ignore,
                    hide: ignore, dispose: ignore, trace: log, debug: log, info: log, warn: log, error: log };
            },
            showErrorMessage: async (text) => show('error', text),
            showWarningMessage: async (text) => show('warning', text),
            showInformationMessage: async (text) => show('information', text),
            withProgress: async (options, task) => task({ report() {} }, new CancellationTokenSource().token),
        }),
        languages: namespace({
            // A document filter of a language (and a scheme, when given) matches as in the editor.
            match(selector, document) {
                const filters = Array.isArray(selector) ? selector : [selector];
                return filters.some((filter) => typeof filter === 'string'
                    ? filter === document.languageId
                    : (!filter.language || filter.language === document.languageId) &&
                      (!filter.scheme || filter.scheme === document.uri.scheme)) ? 10 : 0;
            },
            createDiagnosticCollection(name) {
                return {
                    name,
                    set(uri, list) {
                        const entries = Array.isArray(uri) ? uri : [[uri, list]];
                        for (const [one, items] of entries) {
                            diagnostics.set(one.toString(), items || []);
                            diagnosticsSet.fire(one.toString());
                        }
                    },
                    get: (uri) => diagnostics.get(uri.toString()),
                    has: (uri) => diagnostics.has(uri.toString()),
                    delete: (uri) => diagnostics.delete(uri.toString()),
                    clear() {},
                    forEach() {},
                    dispose() {},
                };
            },
            // The editor closes the document and opens it again in the new language.
            async setTextDocumentLanguage(document, languageId) {
                closeDocument(document);
                const again = new TextDocument(document.fileName, languageId);
                return openDocument(again);
            },
        }),
    };
    const known = new Proxy(vscode, { get: (target, key) => (key in target ? target[key] : generic(String(key))) });

    return {
        vscode: known,
        settings,
        messages,
        diagnostics,
        textDocuments,
        /// The diagnostics that the client sets for `uri` next (or has set).
        diagnosticsOf(uri, { already = true } = {}) {
            const key = uri.toString();
            if (already && diagnostics.has(key))
                return Promise.resolve(diagnostics.get(key));
            return new Promise((resolve) => {
                const listening = diagnosticsSet.event((set) => {
                    if (set === key) {
                        listening.dispose();
                        resolve(diagnostics.get(key));
                    }
                });
            });
        },
        /// Resolves when the next message is shown.
        nextMessage: () => new Promise((resolve) => {
            const listening = shown.event(() => {
                listening.dispose();
                resolve(messages[messages.length - 1]);
            });
        }),
        /// Opens a file as the editor would, in the language its name gives.
        open: (fsPath) => openDocument(new TextDocument(fsPath, languageOf(fsPath))),
        close: closeDocument,
        /// Changes settings and tells the extensions, as the settings editor does.
        configure(changes) {
            Object.assign(settings, changes);
            configurationChanged.fire({
                affectsConfiguration: (section) => Object.keys(changes).some(
                    (key) => key === section || key.startsWith(`${section}.`)),
            });
        },
    };
}

module.exports = { createEditor };
