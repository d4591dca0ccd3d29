/d/OLD.DCK
/d/mid.dck
/d/café.DCK
