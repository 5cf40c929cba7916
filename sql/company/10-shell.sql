-- Tables of a company database used by the shell's shared routines. Every
-- statement may run again on an existing database.

-- Counter rows behind the stored procedures: one row per sequence, advanced
-- under its row lock, so concurrent callers never get the same number.
CREATE TABLE IF NOT EXISTS genusn (
  id  INT NOT NULL,
  usn BIGINT NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS invnoseq (
  id      INT NOT NULL AUTO_INCREMENT,
  InvType VARCHAR(10) NOT NULL,
  InvYr   INT NOT NULL,
  InvNo   INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_invnoseq (InvType, InvYr)
) ENGINE=InnoDB;

-- Rows that exist before any save needs them, locked by a save before it
-- looks for a row that may not exist yet and writes it when it is missing,
-- so that two such saves follow one another and the second finds what the
-- first wrote (a locking read that finds no row holds nothing; two saves
-- inserting one key at once each waited on the key's gap for the other's
-- insert, in a circle). Each gate is kept in shares, a row per share of
-- what is looked for, so that saves of other keys seldom wait:
--   'invnoseq'  one row: an invoice type's counter row for a new year
--               (spInvNoYear);
--   a sequence of numbercounter ('JournalEntry', 'Receipt', 'TR', ...), one
--               row each: the sequence's counter row for a new scope (a
--               month, a cash box, a customer; spCounterRow). A gate per
--               sequence, so that it is taken at that counter's place in
--               the saves' lock order;
--   'ticket'    the document numbers a registration or a sales-report
--               import looks for (services/core/TicketGate.h): the
--               registration form, the issue form and the import each tell
--               a ticket by other columns besides its number and status, so
--               no one key on foreigntrans says "registered once" for all;
--   'passport'  the passport numbers a person's save looks for
--               (uxsp_InserttempPersons2);
--   'rfrequest' one row: the tickets a refund request's save looks for
--               among the requests saved (tickets/core/RefundRequests.cpp);
--               a ticket is known there by the beginning of its number,
--               which no share of the number can stand for.
--   'cheque'    the cheque or document numbers a new receipt looks for
--               among the receipts not voided (vouchers/core/ReceiptSave):
--               the number alone tells a cheque received already, and a
--               voided receipt's number may be received again, so no key
--               on receipt can say it.
-- A share is the number's collation weights without trailing blanks,
-- CRC32, modulo 1024. A save takes its gate row by writing it (`passes`
-- counts them): on a cluster a lock is its node's alone, and only a row
-- written is certified against the other nodes' saves.
CREATE TABLE IF NOT EXISTS checkgate (
  gate   VARCHAR(20) NOT NULL,
  share  SMALLINT NOT NULL,
  passes BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (gate, share)
) ENGINE=InnoDB;
INSERT IGNORE INTO checkgate (gate, share) VALUES ('invnoseq', 0), ('JournalEntry', 0), ('TR', 0), ('Petty', 0),
  ('SubInvoice', 0), ('Invoice', 0), ('Compromise', 0), ('Purchase', 0), ('InvCompromise', 0),
  ('VendorCompromise', 0), ('CreditNote', 0), ('DebitNote', 0), ('MultiPetty', 0), ('Proforma', 0), ('ExtTR', 0),
  ('Refund', 0), ('Claim', 0), ('InvoiceClaim', 0), ('Receipt', 0), ('Paidout', 0), ('rfrequest', 0);
INSERT IGNORE INTO checkgate (gate, share) SELECT 'ticket', seq FROM seq_0_to_1023;
INSERT IGNORE INTO checkgate (gate, share) SELECT 'passport', seq FROM seq_0_to_1023;
INSERT IGNORE INTO checkgate (gate, share) SELECT 'cheque', seq FROM seq_0_to_1023;

-- Save-time number counters: one row per sequence and scope (a month of
-- journal entries, a customer's invoice sub-numbers, a branch's cash account
-- in one currency for vouchers; empty for sequences numbered company-wide).
-- A save locks its row with SELECT ... FOR UPDATE inside its own
-- transaction, so two workstations saving at once never draw the same
-- number; a rolled-back save gives its number back.
CREATE TABLE IF NOT EXISTS numbercounter (
  seq    VARCHAR(20)  NOT NULL,
  scope  VARCHAR(120) NOT NULL DEFAULT '',
  lastno BIGINT       NOT NULL DEFAULT 0,
  PRIMARY KEY (seq, scope)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Numbers stepped past by a counter but not yet given: a save takes the
-- smallest one no other save holds, so saves of one scope do not queue on
-- the counter row to their commits (spDrawEntry). Each scope that has a
-- pool keeps one row past every number (9223372036854775807) that is never
-- given: its pool's rows lie below it.
CREATE TABLE IF NOT EXISTS numberpool (
  seq    VARCHAR(20)  NOT NULL,
  scope  VARCHAR(120) NOT NULL DEFAULT '',
  no     BIGINT       NOT NULL,
  PRIMARY KEY (seq, scope, no)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Number tables: one row per number given to a saved document. The primary
-- key on the number is the last guard against a number given twice.
CREATE TABLE IF NOT EXISTS trsn (
  trsn INT NOT NULL,
  PRIMARY KEY (trsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS extrsn (
  trsn INT NOT NULL,
  PRIMARY KEY (trsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS rfsn (
  rfsn INT NOT NULL,
  PRIMARY KEY (rfsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS invno (
  invno INT NOT NULL,
  PRIMARY KEY (invno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS proformainvno (
  invno INT NOT NULL,
  PRIMARY KEY (invno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS purchno (
  invno INT NOT NULL,
  PRIMARY KEY (invno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS compromisn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS invcompromisn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS vendorcompromsn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS multipettysn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS creditnotesn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS debitnotesn (
  sn INT NOT NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The last voided voucher number of each branch.
CREATE TABLE IF NOT EXISTS receiptno (
  officeid INT NOT NULL,
  DOCNO    INT NOT NULL,
  PRIMARY KEY (officeid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The audit trail: one row per audited operation, only ever inserted. `usn`
-- is the operation serial that ties the row to every row the operation
-- wrote (0 when there is none).
CREATE TABLE IF NOT EXISTS traceop (
  sn        INT NOT NULL AUTO_INCREMENT,
  OpID      VARCHAR(50)  NULL,
  XDate     DATE         NULL,
  XTime     TIME         NULL,
  Operation VARCHAR(45)  NULL,
  details   VARCHAR(45)  NULL,
  PC        VARCHAR(256) NULL,
  more1     VARCHAR(25)  NULL,
  more2     VARCHAR(25)  NULL,
  GenCompID VARCHAR(20)  NULL,
  usn       BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_traceop_xdate (XDate),
  KEY ix_traceop_usn (usn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
