// The saved game of the page in the browser's local storage: one record per quest, under a key
// made from the quest's data, so that two quests (or two versions of one) never share a save.

/// The version of the save record; a record of a higher one comes from a newer runtime.
export const SAVE_FORMAT = 1;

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
  offer: 'Эта игра уже начата. Продолжить её или начать новую?',
};

/// The key of a quest's save: the hash that publish wrote beside the quest's data (SHA-256 of
/// it), or else one computed here, as for a page opened from the source folder.
export function questSaveKey(questText, publishedHash) {
  return 'virn-save-' + (publishedHash || textHash(questText) + '-' + questText.length.toString(16));
}

/// One quest's save in the local storage of the page; without storage (a private window, a
/// file:// page in some browsers) it keeps nothing and says so through `available`.
export class SaveSlot {
  constructor(key, storageOf = () => window.localStorage) {
    this.key = key;
    this.storage = null;
    try {
      const storage = storageOf();
      const probe = this.key + '-probe';
      storage.setItem(probe, '1');
      storage.removeItem(probe);
      this.storage = storage;
    } catch {
      this.storage = null;
    }
  }

  get available() {
    return this.storage !== null;
  }

  /// Whether a save is kept for this quest.
  has() {
    return this.available && this.storage.getItem(this.key) !== null;
  }

  /// The kept record's game and view; throws SaveRefused for one that does not fit.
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
    if (record.format !== SAVE_FORMAT || record.key !== this.key ||
        typeof record.game !== 'object' || record.game === null ||
        typeof record.view !== 'object' || record.view === null)
      throw new SaveRefused('unfit');
    return record;
  }

  /// Keeps the game and the view; returns false when the storage refuses it (full, say).
  write(game, view) {
    if (!this.available)
      return false;
    try {
      this.storage.setItem(this.key, JSON.stringify({ format: SAVE_FORMAT, key: this.key, game, view }));
      return true;
    } catch {
      return false;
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
