// The chart of accounts, journal entries and ledgers.
