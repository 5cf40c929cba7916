-- Widens the money columns of a company database made by earlier scripts:
-- amounts once kept three decimals (DECIMAL(18,3)) and the currency's rate
-- was a binary DOUBLE; a company may keep four decimals and rates keep six.
-- Each column listed below is changed only when it is narrower than its
-- definition here (the one the creation scripts give), so on a database
-- made by the present scripts nothing is altered, and running the script
-- again changes nothing. The workstations' scratch tables made from the
-- templates (the template's name followed by the workstation's suffix) are
-- widened with their template. Values are kept: every amount gains a
-- decimal and a DOUBLE rate is rounded once to six decimals. An amount of
-- fifteen whole digits, which a DECIMAL(18,4) cannot hold, stops the change
-- of its table with an error instead of being cut. A text column listed
-- with its length is lengthened the same way, its texts kept.

DROP PROCEDURE IF EXISTS vtxWidenMoneyColumns;

DELIMITER $$

CREATE PROCEDURE vtxWidenMoneyColumns()
BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE vTable VARCHAR(64);
  DECLARE vChanges TEXT;
  DECLARE todo CURSOR FOR SELECT tbl, changes FROM vtxWidenTodo ORDER BY tbl;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;

  -- Strict whatever the server's setting: a value the new column cannot
  -- hold is an error, never a quietly cut amount. A routine's own mode ends
  -- with it.
  SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES');

  DROP TEMPORARY TABLE IF EXISTS vtxMoneyColumns;
  CREATE TEMPORARY TABLE vtxMoneyColumns (
    tbl VARCHAR(64) NOT NULL,
    scratch TINYINT NOT NULL,  -- 1: also every table named tbl + a suffix
    col VARCHAR(64) NOT NULL,
    scale INT NOT NULL,
    def VARCHAR(100) NOT NULL,
    len INT NULL  -- a text column: its length (scale 0)
  );
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def) VALUES
  ('currnsz', 0, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('exchangecurr', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('ratehistory', 0, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('ratehistory', 0, 'xrateSale', 6, 'DECIMAL(18,6) NULL'),
  ('agencies', 0, 'maxdebit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('details', 0, 'madeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('details', 0, 'daeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('details', 0, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('details', 0, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('details', 0, 'xmadeen', 4, 'DECIMAL(18,4) NULL'),
  ('details', 0, 'xdaeen', 4, 'DECIMAL(18,4) NULL'),
  ('tempdetails', 1, 'daeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempdetails', 1, 'madeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempdetails', 1, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('tempdetails', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('tempdetails', 1, 'xmadeen', 4, 'DECIMAL(18,4) NULL'),
  ('tempdetails', 1, 'xdaeen', 4, 'DECIMAL(18,4) NULL'),
  ('tempmodidetails', 1, 'daeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempmodidetails', 1, 'madeen', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempmodidetails', 1, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('tempmodidetails', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('tempmodidetails', 1, 'xmadeen', 4, 'DECIMAL(18,4) NULL'),
  ('tempmodidetails', 1, 'xdaeen', 4, 'DECIMAL(18,4) NULL'),
  ('cashier', 0, 'paid', 4, 'DECIMAL(18,4) NULL'),
  ('cashier', 0, 'dueamount', 4, 'DECIMAL(18,4) NULL'),
  ('agentmove', 0, 'PrcComm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'MonyComm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'Debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'Credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'Balance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'fare', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'grandtot', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'exchangeamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'Debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'Credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'Balance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invdetails', 0, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('invdetails', 0, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invdetails', 0, 'price', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invdetails', 0, 'Sprcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invdetails', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'sprcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'paidamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'dueamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'Commission', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'TaxPrcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'TaxAmount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'StampPrcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'StampAmount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'GrandTotal', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'DiscPrcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvoices', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvoices', 0, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvoices', 0, 'sprcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvoices', 0, 'DiscPrcn', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvdetails', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('profinvdetails', 0, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invoices', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('invmovement', 0, 'Debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invmovement', 0, 'Credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invmovement', 0, 'Balance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invmovement', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invmovement', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('crdbtlist', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempcompromise', 1, 'debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempcompromise', 1, 'credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempvendcompromise', 1, 'debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempvendcompromise', 1, 'credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinv', 1, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinv', 1, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinv', 1, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinv', 1, 'price', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempcurrinv', 1, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempcurrinv', 1, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempcurrinv', 1, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('temproforma', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('temproforma', 1, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('temproforma', 1, 'xmoney', 4, 'DECIMAL(18,4) NULL'),
  ('tempurchproforma', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('tempurchproforma', 1, 'xrate', 6, 'DECIMAL(18,6) NULL'),
  ('tempurchproforma', 1, 'xmoney', 4, 'DECIMAL(18,4) NULL'),
  ('mmovement', 1, 'SALES', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('mmovement', 1, 'RECEIPTS', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('mmovement', 1, 'RRETURNS', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('mmovement', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('receipt', 0, 'xmoney', 4, 'DECIMAL(18,4) NULL'),
  ('receipt', 0, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('paidout', 0, 'xmoney', 4, 'DECIMAL(18,4) NULL'),
  ('paidout', 0, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('pettydetails', 0, 'pcredit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('pettydetails', 0, 'balance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('petty', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('pettydetails', 0, 'pdebit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('pettydetails', 0, 'xamount', 4, 'DECIMAL(18,4) NULL'),
  ('temppetty', 1, 'xmoney', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('temppetty', 1, 'debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('temppetty', 1, 'credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('temppetty', 1, 'amount', 4, 'DECIMAL(18,4) NULL'),
  ('foreigntrans', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcrvendprice', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcvendcvalue', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcvendcamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fccompcvalue', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fmcomm', 4, 'DECIMAL(18,4) NULL'),
  ('foreigntrans', 0, 'fccompcamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcagentdvalue', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcagentdamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'lccompcamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'lcagentdamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'clientdue', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'vendtax', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'vdiscount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'vdisvalue', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'salexrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'saleaddamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'saledisamount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'fcvndfix', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foreigntrans', 0, 'evrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'wv', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'yr', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'yq', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'xt', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'libya', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'cp', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'penalty', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('foretax', 0, 'fare', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'grandtot', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'officecomm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'paidcomm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'xrate', 6, 'DECIMAL(18,6) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('cashier', 0, 'paidout', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0;'),
  ('agentmove', 0, 'xBalance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'xdebit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'xcredit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'extracomm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('agentmove', 0, 'rfcomm', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'xbalance', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'xdebit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('vendorstatment', 0, 'xcredit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tkthistory', 0, 'fare', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'tax', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'wv', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'yr', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'yq', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'xt', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'lyimprint', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'totax', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'grandtot', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'officecomm', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'agentcomm', 4, 'DECIMAL(18,4) NULL'),
  ('tkthistory', 0, 'credit', 4, 'DECIMAL(18,4) NULL');
  -- One text column once shorter than what its writers write: the journal's
  -- remark carries a service's description (200 characters), which 150
  -- refused with the server's "Data too long".
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def, len) VALUES
  ('details', 0, 'moredesc', 0, 'VARCHAR(200) NULL', 200),
  ('tempdetails', 1, 'moredesc', 0, 'VARCHAR(200) NULL', 200),
  ('tempmodidetails', 1, 'moredesc', 0, 'VARCHAR(200) NULL', 200);
  -- The bank fees' amounts, kept at four decimals from their start.
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def) VALUES
  ('bankfees', 0, 'xmoney', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('bankfees', 0, 'xadd', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0');
  -- The kept figures of chosen ledger rows, at four decimals from their start.
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def) VALUES
  ('chosenrows', 0, 'debit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('chosenrows', 0, 'credit', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('chosenrows', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('chosenrows', 0, 'extracomm', 4, 'DECIMAL(18,4) NULL');
  -- The list of older paid refunds the update left as they stood, at four
  -- decimals from its start.
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def) VALUES
  ('oldpaidrefunds', 0, 'localvalue', 4, 'DECIMAL(18,4) NULL'),
  ('oldpaidrefunds', 0, 'boxcredit', 4, 'DECIMAL(18,4) NULL'),
  ('oldpaidrefunds', 0, 'boxxcredit', 4, 'DECIMAL(18,4) NULL');
  -- The claims' amounts, kept at four decimals from their start.
  INSERT INTO vtxMoneyColumns (tbl, scratch, col, scale, def) VALUES
  ('finalrequest', 0, 'grandtot', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('temprequest', 1, 'grandtot', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invrequests', 0, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invrequests', 0, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('invrequests', 0, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinvrequest', 1, 'amount', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinvrequest', 1, 'srvsmony', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0'),
  ('tempinvrequest', 1, 'total', 4, 'DECIMAL(18,4) NOT NULL DEFAULT 0');

  -- Narrower: not a DECIMAL at all (the old DOUBLE rate), or fewer decimals
  -- or fewer whole digits than the definition.
  -- The columns of this database alone, named by its literal name and
  -- without a join between the dictionary's views: either way the server
  -- reads the dictionary of every database, and a table another session is
  -- altering meanwhile stops the statement ("skipped since its definition
  -- is being modified").
  DROP TEMPORARY TABLE IF EXISTS vtxOwnColumns;
  SET @vtxColumns = CONCAT(
    'CREATE TEMPORARY TABLE vtxOwnColumns AS ',
    'SELECT c.TABLE_SCHEMA, c.TABLE_NAME, c.COLUMN_NAME, c.ORDINAL_POSITION, c.DATA_TYPE, ',
    'c.NUMERIC_SCALE, c.NUMERIC_PRECISION, c.CHARACTER_MAXIMUM_LENGTH ',
    'FROM information_schema.COLUMNS c ',
    'WHERE c.TABLE_SCHEMA = ', QUOTE(DATABASE()), ' AND c.TABLE_NAME IN ',
    '(SELECT t.TABLE_NAME FROM information_schema.TABLES t WHERE t.TABLE_SCHEMA = ', QUOTE(DATABASE()),
    ' AND t.TABLE_TYPE = ', QUOTE('BASE TABLE'), ')');
  PREPARE st FROM @vtxColumns;
  EXECUTE st;
  DEALLOCATE PREPARE st;

  DROP TEMPORARY TABLE IF EXISTS vtxWidenTodo;
  CREATE TEMPORARY TABLE vtxWidenTodo AS
    SELECT c.TABLE_NAME AS tbl,
           -- DISTINCT: a table may answer two entries (tempinvrequest is
           -- also tempinv followed by a suffix), each column changed once.
           GROUP_CONCAT(DISTINCT CONCAT('MODIFY `', c.COLUMN_NAME, '` ', m.def) ORDER BY c.ORDINAL_POSITION
                        SEPARATOR ', ')
             AS changes
    FROM vtxOwnColumns c
    JOIN vtxMoneyColumns m
      ON c.COLUMN_NAME = m.col
     AND (c.TABLE_NAME = m.tbl
          OR (m.scratch = 1 AND c.TABLE_NAME REGEXP CONCAT('^', m.tbl, '[A-Za-z0-9]+$')))
    WHERE c.TABLE_SCHEMA = DATABASE()
      AND ((m.len IS NULL AND (c.DATA_TYPE <> 'decimal' OR c.NUMERIC_SCALE < m.scale
                                OR c.NUMERIC_PRECISION - c.NUMERIC_SCALE < 18 - m.scale))
           OR (m.len IS NOT NULL AND c.CHARACTER_MAXIMUM_LENGTH < m.len))
    GROUP BY c.TABLE_NAME;

  OPEN todo;
  widen: LOOP
    FETCH todo INTO vTable, vChanges;
    IF done THEN
      LEAVE widen;
    END IF;
    SET @vtxAlter = CONCAT('ALTER TABLE `', vTable, '` ', vChanges);
    PREPARE st FROM @vtxAlter;
    EXECUTE st;
    DEALLOCATE PREPARE st;
  END LOOP;
  CLOSE todo;

  DROP TEMPORARY TABLE vtxWidenTodo;
  DROP TEMPORARY TABLE vtxOwnColumns;
  DROP TEMPORARY TABLE vtxMoneyColumns;
END$$

DELIMITER ;

CALL vtxWidenMoneyColumns();
DROP PROCEDURE vtxWidenMoneyColumns;

