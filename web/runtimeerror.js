// The run time's errors: a number and its Russian description, as the desktop player reports
// them. Raised where the error arises; anything that no statement handler catches ends the game.

export class RuntimeError extends Error {
  constructor(number, description) {
    super(`${number}: ${description}`);
    this.name = 'RuntimeError';
    this.number = number;
    this.description = description;
  }
}

export const ERROR_OVERFLOW = 6;
export const ERROR_SUBSCRIPT_OUT_OF_RANGE = 9;
export const ERROR_TYPE_MISMATCH = 13;
export const ERROR_INVALID_USE_OF_NULL = 94;
export const ERROR_NO_CURRENT_RECORD = 3021;

export function overflowError() {
  return new RuntimeError(ERROR_OVERFLOW, 'Переполнение');
}

export function subscriptOutOfRangeError() {
  return new RuntimeError(ERROR_SUBSCRIPT_OUT_OF_RANGE, 'Индекс вне диапазона');
}

export function typeMismatchError() {
  return new RuntimeError(ERROR_TYPE_MISMATCH, 'Несоответствие типа');
}

export function invalidUseOfNullError() {
  return new RuntimeError(ERROR_INVALID_USE_OF_NULL, 'Недопустимое использование Null');
}

export function noCurrentRecordError() {
  return new RuntimeError(ERROR_NO_CURRENT_RECORD,
    'Либо BOF, либо EOF имеет значение True, либо текущая запись была удалена. ' +
    'Для запрошенной операции требуется текущая запись.');
}

// The player's fatal report of an error that ends the game.
export function fatalErrorText(error) {
  return `Ошибка выполнения '${error.number}':\n\n${error.description}`;
}
