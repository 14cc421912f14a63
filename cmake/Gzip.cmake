# velmora_gzip(INPUT OUTPUT): a build rule compressing INPUT into OUTPUT the
# way Debian installs compressed files (best compression, no name or time
# stamp, so that the result depends only on the content).
function(velmora_gzip input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${input} ${output}
    DEPENDS ${input}
    VERBATIM)
endfunction()
