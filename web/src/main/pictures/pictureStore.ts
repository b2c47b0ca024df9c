// Demo pictures on the device: one page database, one store, text keys given by the caller.
const DATABASE = "morvast.demo.pictures";
const STORE = "pictures";

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error("Picture database blocked"));
  });
}

/** Reads (no value), stores (a non-empty value) or deletes (the empty text) one picture. */
export async function pictureStore(key: string, value?: string): Promise<string> {
  const database = await openDatabase();
  try {
    return await new Promise<string>((resolve, reject) => {
      const transaction = database.transaction(STORE, value === undefined ? "readonly" : "readwrite");
      const store = transaction.objectStore(STORE);
      let read = "";
      if (value === undefined) {
        const request = store.get(key);
        request.onsuccess = () => {
          read = typeof request.result === "string" ? request.result : "";
        };
      } else if (value === "") {
        store.delete(key);
      } else {
        store.put(value, key);
      }
      transaction.oncomplete = () => resolve(value ?? read);
      transaction.onabort = () => reject(transaction.error ?? new Error("Picture transaction aborted"));
      transaction.onerror = () => reject(transaction.error ?? new Error("Picture transaction failed"));
    });
  } finally {
    database.close();
  }
}
