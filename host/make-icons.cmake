# The application's icon in the hicolor sizes: at each size, the face's frame
# at full height (frame 18 of a rise), drawn by the host itself, headless, at
# the module's default detail.
#   cmake -DHOST=PROGRAM -DOUT=FOLDER "-DSIZES=16;32;..." -P make-icons.cmake
# makes FOLDER/NxN/apps/zidozizivaz.png for each size N.
foreach(size ${SIZES})
	set(frames ${OUT}/frames-${size})
	file(REMOVE_RECURSE ${frames})
	execute_process(COMMAND ${HOST} --output ${frames} --size ${size}x${size} --frames 19
			-detail 5
		OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
	file(MAKE_DIRECTORY ${OUT}/${size}x${size}/apps)
	file(COPY_FILE ${frames}/frame-0018.png ${OUT}/${size}x${size}/apps/zidozizivaz.png)
	file(REMOVE_RECURSE ${frames})
endforeach()
