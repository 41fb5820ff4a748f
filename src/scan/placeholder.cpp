// Placeholder so the library target exists until its first real source lands; remove it then.
