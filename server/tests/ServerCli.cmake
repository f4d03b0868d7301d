# The server's command line: exit statuses and messages, run as an operator would.
#   cmake -DEXE=<blockpuzzle-server> -DWORK=<scratch folder> -P ServerCli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/broken.json "{ not json")

function(expect name status pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
    if(NOT rc STREQUAL "${status}")
        message(SEND_ERROR "${name}: exit status ${rc}, expected ${status}\n${out}${err}")
    elseif(NOT "${out}${err}" MATCHES "${pattern}")
        message(SEND_ERROR "${name}: output does not match \"${pattern}\":\n${out}${err}")
    else()
        message(STATUS "ok: ${name}")
    endif()
endfunction()

expect("help" 0 "--tls-cert" ${EXE} --help)
expect("unknown option" 1 "--nonsense" ${EXE} --nonsense)
expect("half of TLS" 1 "go together" ${EXE} --tls-cert x.pem --db ${WORK}/a.db)
expect("broken config" 1 "not a JSON object" ${EXE} --config ${WORK}/broken.json --db ${WORK}/b.db --port 0)
expect("bad address" 1 "not an IP address" ${EXE} --address nowhere --db ${WORK}/c.db --port 0)
