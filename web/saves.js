// The saved game of the page in the browser's local storage: one record per quest, under a key
// made from the quest's data, so that two quests (or two versions of one) never share a save.

/// The version of the save record; a record of a higher one comes from a newer runtime.
/// Records of version 1 (the game and, once more, the window) are still read.
export const SAVE_FORMAT = 2;

/// How many saves are kept for one quest name: the quest as now published and the two latest
/// versions before it; older ones are removed when a save is written.
export const SAVES_PER_NAME = 3;

// The list of the saves: key -> {name, time}, for removing those of earlier versions.
const SAVE_LIST_KEY = 'virn-saves';

/// A 53-bit hash of a text (two 32-bit multiplicative hashes mixed), as 14 hex digits.
export function textHash(text) {
  let h1 = 0xdeadbeef ^ text.length;
  let h2 = 0x41c6ce57 ^ text.length;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(16).padStart(14, '0');
}

/// Why a saved game cannot be continued.
export class SaveRefused extends Error {
  constructor(reason) {
    super(reason);
    this.reason = reason;
  }
}

/// The Russian texts that the page shows about its saves.
export const SAVE_TEXTS = {
  newer: 'Сохранённая игра записана более новой версией Virn, и продолжить её нельзя. Начата новая игра.',
  unfit: 'Сохранённая игра не подходит к этому квесту (он изменён или сохранение повреждено). Начата новая игра.',
  unavailable: 'Браузер не даёт этой странице сохранять игру: она идёт без сохранений.',
  full: 'Хранилище браузера заполнено: ходы не сохраняются, и при следующем открытии игра ' +
    'продолжится с последнего сохранённого хода. Освободите место, удалив данные ненужных ' +
    'сайтов в настройках браузера.',
};

// Whether the storage refused a write for want of room.
function isQuotaError(error) {
  return error instanceof DOMException &&
    (error.name === 'QuotaExceededError' || error.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
     error.code === 22);
}

/// The key of a quest's save: the hash that publish wrote beside the quest's data (SHA-256 of
/// it), or else one computed here, as for a page opened from the source folder.
export function questSaveKey(questText, publishedHash) {
  return 'virn-save-' + (publishedHash || textHash(questText) + '-' + questText.length.toString(16));
}

/// One quest's save in the local storage of the page. Without storage (a private window, a
/// file:// page in some browsers) it keeps nothing and says so through `available`; a full
/// storage is still read, and `full` tells that a write did not fit. Nothing is read or kept
/// before `open`.
export class SaveSlot {
  constructor(key, name = '', storageOf = () => window.localStorage) {
    this.key = key;
    this.name = name;
    this.storageOf = storageOf;
    this.storage = null;
    this.full = false;
  }

  /// Reaches the storage. Apart from the constructor: the browser's first read of its storage
  /// takes longer than showing the first room, so a page makes it after its first paint.
  open() {
    let storage;
    try {
      storage = this.storageOf();
      storage.getItem(this.key);
    } catch {
      return;
    }
    this.storage = storage;
  }

  /// A test write, which tells a storage that takes nothing (then unavailable, unless it holds
  /// this quest's save) from one that is full.
  probe() {
    if (!this.available)
      return;
    try {
      const probe = this.key + '-probe';
      this.storage.setItem(probe, '1');
      this.storage.removeItem(probe);
    } catch (error) {
      if (isQuotaError(error)) {
        this.full = true;
      } else if (!this.has()) {
        this.storage = null;
      }
    }
  }

  get available() {
    return this.storage !== null;
  }

  /// Whether a save is kept for this quest.
  has() {
    try {
      return this.available && this.storage.getItem(this.key) !== null;
    } catch {
      return false;
    }
  }

  /// The kept text of the save, as the storage event compares it.
  text() {
    return this.has() ? this.storage.getItem(this.key) : null;
  }

  /// The kept record's game; throws SaveRefused for one that does not fit.
  read() {
    let record;
    try {
      record = JSON.parse(this.storage.getItem(this.key));
    } catch {
      throw new SaveRefused('unfit');
    }
    if (record === null || typeof record !== 'object' || !Number.isInteger(record.format))
      throw new SaveRefused('unfit');
    if (record.format > SAVE_FORMAT)
      throw new SaveRefused('newer');
    if (record.format < 1 || record.key !== this.key ||
        typeof record.game !== 'object' || record.game === null)
      throw new SaveRefused('unfit');
    return record;
  }

  /// Keeps the game; returns false when the storage refuses it, `full` telling whether for
  /// want of room. Gives the text written, for the storage event to be told from its own.
  write(game) {
    if (!this.available)
      return false;
    const record = JSON.stringify({ format: SAVE_FORMAT, key: this.key, game });
    try {
      this.storage.setItem(this.key, record);
    } catch (error) {
      this.full = isQuotaError(error);
      return false;
    }
    this.full = false;
    this.written = record;
    this.list();
    return true;
  }

  // Puts this save on the list of saves and removes the saves of the same quest name beyond
  // the latest SAVES_PER_NAME. The list is a help only: when it cannot be kept, nothing is lost.
  list() {
    try {
      let saves = JSON.parse(this.storage.getItem(SAVE_LIST_KEY) ?? '{}');
      if (saves === null || typeof saves !== 'object' || Array.isArray(saves))
        saves = {};
      saves[this.key] = { name: this.name, time: Date.now() };
      const same = Object.keys(saves)
        .filter((key) => saves[key] && saves[key].name === this.name)
        .sort((a, b) => (saves[b].time || 0) - (saves[a].time || 0));
      for (const key of same.slice(SAVES_PER_NAME)) {
        if (key !== this.key && key.startsWith('virn-save-')) {
          this.storage.removeItem(key);
        }
        delete saves[key];
      }
      this.storage.setItem(SAVE_LIST_KEY, JSON.stringify(saves));
    } catch {
      // A full storage or a damaged list: the save itself is written.
    }
  }

  remove() {
    if (!this.available)
      return;
    try {
      this.storage.removeItem(this.key);
    } catch {
      // Nothing to do: the next write replaces it anyway.
    }
  }
}
