CHECKINOUT( HEADER( SOURCE("/tmp/quil/in/flange 2\" \"b.jt") COMMAND("METANATIVE") ) )
