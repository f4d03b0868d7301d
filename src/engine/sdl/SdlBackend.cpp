// The SDL2 back end arrives with the desktop front end.
